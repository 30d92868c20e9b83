#include "dos/console_output.hxx"

#include "bios/video.hxx"
#include "cpu/i8086.hxx"
#include "frontend/globals.hxx"
#include "host/mox_con.hxx"
#include "host/moxtrace.hxx"
#include "machine/memory_map.hxx"

#include <cstdio>
#include <cstring>

namespace
{
constexpr uint16_t BiosOffsetCursorPositions = 0x50;
constexpr uint16_t BytesPerRow = ScreenColumns * 2;
constexpr uint16_t PageBytes = 0x1000;
constexpr uint8_t LastColumn = ScreenColumns - 1;

uint8_t ActivePage()
{
    uint8_t page = i8086::mbyte( BiosDataSegment, BiosOffsetActivePage );
    return page > 3 ? 0 : page;
}

uint8_t * PageCell( uint8_t page, uint8_t row, uint8_t column )
{
    // Rows and columns come from the BIOS data area, which the program may have set to
    // anything; 255 rows of a page at B800h still end inside `memory`.
    return i8086::flat_address( ScreenBufferSegment, (uint16_t) ( page * PageBytes + row * BytesPerRow + column * 2 ) );
}

void ScrollPageUp( uint8_t page, uint8_t lastRow )
{
    for ( uint8_t row = 0; row < lastRow; row++ )
        memcpy( PageCell( page, row, 0 ), PageCell( page, (uint8_t) ( row + 1 ), 0 ), BytesPerRow );
    memcpy( PageCell( page, lastRow, 0 ), blankLine, BytesPerRow );
}

// Handle writes in 80xN mode go straight into video memory, with DOS's own line rules.
void WriteToVideoMemory( const uint8_t * data, uint16_t length )
{
    uint8_t page = ActivePage();
    uint16_t cursorSlot = (uint16_t) ( BiosOffsetCursorPositions + 2 * page );
    uint8_t column = i8086::mbyte( BiosDataSegment, cursorSlot );
    uint8_t row = i8086::mbyte( BiosDataSegment, (uint16_t) ( cursorSlot + 1 ) );
    uint8_t lastRow = i8086::mbyte( BiosDataSegment, BiosOffsetScreenRowsMinusOne );
    tracer.Trace( "  starting to write %u chars at row %u col %u, page %d\n", length, row, column, page );
    for ( uint16_t i = 0; i < length; i++ )
    {
        uint8_t ch = data[ i ];
        if ( 0x0a == ch )
        {
            column = 0;
            tracer.Trace( "  linefeed, setting column to 0\n" );
        }
        else if ( 0x0d == ch )
        {
            if ( row < lastRow )
            {
                row++;
                tracer.Trace( "  carriage return, moving to next row\n" );
            }
            else
            {
                tracer.Trace( "  carriage scrolling up a line\n" );
                ScrollPageUp( page, lastRow );
            }
        }
        else
        {
            uint8_t * cell = PageCell( page, row, column );
            tracer.Trace( "  writing %02x '%c' to display offset %u at row %u col %u, existing attr %02x\n", ch,
                          ( ch >= 0x20 && ch <= 0x7e ) ? ch : ' ', (unsigned) ( cell - PageCell( page, 0, 0 ) ), row,
                          column, cell[ 1 ] );
            cell[ 0 ] = ( ch >= 0x20 && ch <= 0x7e ) ? ch : ' ';
            if ( 0 == cell[ 1 ] )
                cell[ 1 ] = 0x07;
            column = column > LastColumn - 1 ? 0 : (uint8_t) ( column + 1 );
        }
        i8086::setmbyte( BiosDataSegment, cursorSlot, column );
        i8086::setmbyte( BiosDataSegment, (uint16_t) ( cursorSlot + 1 ), row );
    }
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
    fflush( stdout );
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
    fflush( nullptr );
}
