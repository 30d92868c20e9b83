#include "dos/console_output.hxx"

#include "bios/bios_data.hxx"
#include "bios/video.hxx"
#include "bios/video_scroll.hxx"
#include "cpu/i8086.hxx"
#include "cpu/memory_map.hxx"
#include "host/mox_con.hxx"
#include "host/moxtrace.hxx"
#include "host/tty_output.hxx"
#include "state/process_state.hxx"

#include <cstdio>

namespace
{
// Handle writes in 80xN mode go straight into video memory, with DOS's own line rules: a line
// feed returns to column 0, a carriage return moves down a row (scrolling on the last one).
void WriteToVideoMemory( const uint8_t * data, uint16_t length )
{
    uint8_t page = GetActiveDisplayPage();
    CursorPosition cursor = GetCursorPosition( page );
    uint8_t lastRow = GetScreenRowsM1();
    tracer.Trace( "  starting to write %u chars at row %u col %u, page %d\n", length, cursor.row, cursor.column, page );
    for ( uint16_t i = 0; i < length; i++ )
    {
        uint8_t ch = data[ i ];
        if ( 0x0a == ch )
        {
            cursor.column = 0;
            tracer.Trace( "  linefeed, setting column to 0\n" );
        }
        else if ( 0x0d == ch )
        {
            if ( cursor.row < lastRow )
            {
                cursor.row++;
                tracer.Trace( "  carriage return, moving to next row\n" );
            }
            else
            {
                tracer.Trace( "  carriage scrolling up a line\n" );
                ScrollPageUpOneRow( page );
            }
        }
        else
        {
            uint8_t * cell = GetVideoCell( page, cursor.row, cursor.column );
            uint8_t shown = ( ch >= 0x20 && ch <= 0x7e ) ? ch : ' ';
            tracer.Trace( "  writing %02x '%c' to display offset %u at row %u col %u, existing attr %02x\n", ch, shown,
                          (unsigned) ( cell - GetVideoMem( page ) ), cursor.row, cursor.column, cell[ 1 ] );
            cell[ 0 ] = shown;
            if ( 0 == cell[ 1 ] )
                cell[ 1 ] = DefaultVideoAttribute;
            cursor.column = cursor.column >= ScreenColumnsM1 ? 0 : (uint8_t) ( cursor.column + 1 );
        }
        SetCursorPosition( page, cursor );
    }
    UpdateScreenCursorPosition(); // once per write: the terminal shows only the final position
}
} // namespace

void WriteConsoleCharacter( uint8_t ch )
{
    if ( g_use80xRowsMode )
    {
        output_character( ch );
        return;
    }
    if ( 0x08 == ch )
    {
        send_character( 0x08 );
        send_character( ' ' );
    }
    send_character( ch );
    HostFlushStdout();
}

void WriteConsoleBytes( const uint8_t * data, uint16_t length )
{
    if ( g_use80xRowsMode )
    {
        WriteToVideoMemory( data, length );
        return;
    }
    if ( tracer.IsEnabled() )
    {
        tracer.ShowBinaryData( data, length, 4 );
        tracer.Trace( "  writing text to display: '%.*s'\n", (int) length, (const char *) data );
    }
    for ( uint16_t i = 0; i < length; i++ )
        if ( 0x0b != data[ i ] && 0xf7 != data[ i ] )
            send_character( data[ i ] );
    HostFlushStdout();
    fflush( nullptr );
}
