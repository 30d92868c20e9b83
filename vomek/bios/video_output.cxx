// Character output of the DOS console functions: into video memory at the cursor in 80xN mode,
// to standard output in tty mode.

#include "bios/bios_data.hxx"
#include "bios/video.hxx"
#include "bios/video_scroll.hxx"
#include "host/mox_con.hxx"
#include "host/moxtrace.hxx"
#include "host/tty_output.hxx"

namespace
{
void OutputToVideoMemory( uint8_t ch )
{
    uint8_t page = GetActiveDisplayPage();
    CursorPosition cursor = GetCursorPosition( page );
    switch ( ch )
    {
        case 0x08:
            if ( cursor.column > 0 )
            {
                cursor.column--;
                GetVideoCell( page, cursor.row, cursor.column )[ 0 ] = 0x20;
            }
            break;
        case 0x0a: cursor.column = 0; break;
        case 0x0d:
            if ( cursor.row < GetScreenRowsM1() )
                cursor.row++;
            else
            {
                tracer.Trace( "  line feed scrolling up a line\n" );
                ScrollPageUpOneRow( page );
            }
            break;
        default:
        {
            uint8_t * cell = GetVideoCell( page, cursor.row, cursor.column );
            cell[ 0 ] = ch;
            if ( 0 == cell[ 1 ] )
                cell[ 1 ] = DefaultVideoAttribute;
            cursor.column = cursor.column >= ScreenColumnsM1 ? 0 : (uint8_t) ( cursor.column + 1 );
            break;
        }
    }
    SetCursorPosition( page, cursor );
    UpdateScreenCursorPosition();
}
} // namespace

void send_character( uint8_t ch )
{
    // Standard output is never in a text mode that expands 0Ah here, so every byte goes as it is.
    HostWriteProgramByte( ch );
}

void output_character( uint8_t ch )
{
    if ( g_use80xRowsMode )
    {
        OutputToVideoMemory( ch );
        return;
    }
    if ( 0x08 == ch )
    {
        // Back over the character and erase it on the terminal.
        HostWriteProgramByte( 0x08 );
        HostWriteProgramByte( 0x20 );
        HostWriteProgramByte( 0x08 );
    }
    else
        send_character( ch );
    HostFlushStdout();
}

void output_string( const char * p, size_t len )
{
    for ( size_t i = 0; i < len; i++ )
        output_character( (uint8_t) p[ i ] );
}
