#include "bios/video_scroll.hxx"

#include "bios/bios_data.hxx"
#include "bios/video.hxx"
#include "host/mox_con.hxx"
#include "host/moxtrace.hxx"
#include "host/tty_output.hxx"

#include <algorithm>
#include <cstring>

namespace
{
void FillBlankLine( uint8_t attribute )
{
    std::fill( std::begin( blankLine ), std::end( blankLine ), (uint16_t) ( ( attribute << 8 ) | 0x20 ) );
}

struct Window
{
    int top, left, bottom, right;
    int Height() const { return bottom - top + 1; }
    size_t SegmentBytes() const { return (size_t) ( right - left + 1 ) * 2; }
};

uint8_t * Segment( uint8_t * page, const Window & w, int row ) { return page + row * BytesPerRow + w.left * 2; }

void FillRows( uint8_t * page, const Window & w, int first, int last )
{
    for ( int row = first; row <= last; row++ )
        memcpy( Segment( page, w, row ), blankLine + w.left, w.SegmentBytes() );
}

void ScrollWindow( uint8_t * page, const Window & w, int lines, bool up )
{
    if ( lines >= w.Height() )
    {
        FillRows( page, w, w.top, w.bottom );
        return;
    }
    if ( up )
    {
        for ( int row = w.top + lines; row <= w.bottom; row++ )
            memcpy( Segment( page, w, row - lines ), Segment( page, w, row ), w.SegmentBytes() );
        FillRows( page, w, w.bottom - lines + 1, w.bottom );
    }
    else
    {
        for ( int row = w.bottom - lines; row >= w.top; row-- )
            memcpy( Segment( page, w, row + lines ), Segment( page, w, row ), w.SegmentBytes() );
        FillRows( page, w, w.top, w.top + lines - 1 );
    }
}
} // namespace

bool ScrollActivePage( const ScrollRequest & request, bool up )
{
    FillBlankLine( request.fillAttribute );
    bool empty = request.left > request.right || request.top > request.bottom;
    if ( !empty )
    {
        int rows = GetScreenRows();
        uint8_t * page = GetVideoMem( GetActiveDisplayPage() );
        // A window reaching past the text area is cut at its last row and column; one lying
        // wholly beyond it shrinks to that last row or column.
        Window w { std::min<int>( request.top, rows - 1 ), std::min<int>( request.left, ScreenColumnsM1 ),
                   std::min<int>( request.bottom, rows - 1 ), std::min<int>( request.right, ScreenColumnsM1 ) };
        if ( 0 == request.lines )
        {
            tracer.Trace( up ? "SCROLLUP CLEAR!!!!!!!!\n" : "SCROLLDOWN CLEAR!!!!!!!!\n" );
            FillRows( page, w, w.top, w.bottom );
        }
        else if ( request.lines >= rows )
            ClearDisplay();
        else
            ScrollWindow( page, w, request.lines, up );
    }
    FillBlankLine( DefaultVideoAttribute );
    return !empty;
}

void ScrollPageUpOneRow( uint8_t page )
{
    int rows = GetScreenRows();
    ScrollWindow( GetVideoMem( page ), Window { 0, 0, rows - 1, ScreenColumnsM1 }, 1, true );
}

void TeletypeOutput()
{
    uint8_t page = cpu.bh() < DisplayPages ? cpu.bh() : 0;
    CursorPosition cursor = GetCursorPosition( page );
    tracer.Trace( "  write text in teletype mode %#x, page %#x, row %u, col %u\n", cpu.al(), page, cursor.row, cursor.column );
    uint8_t ch = 0x1b == cpu.al() ? 0x20 : cpu.al();

    if ( !g_use80xRowsMode )
    {
        send_character( ch );
        HostFlushStdout();
        return;
    }

    // A line feed returns to column 0 and a carriage return advances the row: the reverse of a
    // printer, and what the DOS programs sending CR LF pairs expect of this BIOS.
    switch ( ch )
    {
        case 0x0a:
            cursor.column = 0;
            tracer.Trace( "  linefeed, setting column to 0\n" );
            break;
        case 0x0d:
            if ( cursor.row < GetScreenRowsM1() )
            {
                cursor.row++;
                tracer.Trace( "  carriage return, moving to next row\n" );
            }
            else
            {
                tracer.Trace( "  carriage scrolling up a line\n" );
                ScrollPageUpOneRow( page );
            }
            break;
        case 0x08:
            if ( cursor.column > 0 )
                cursor.column--;
            break;
        default:
        {
            GetVideoCell( page, cursor.row, cursor.column )[ 0 ] = ch;
            if ( page == GetActiveDisplayPage() )
                UpdateDisplayRow( cursor.row );
            cursor.column = cursor.column >= ScreenColumnsM1 ? 0 : (uint8_t) ( cursor.column + 1 );
            break;
        }
    }
    SetCursorPosition( page, cursor );
    if ( page == GetActiveDisplayPage() )
        UpdateScreenCursorPosition( cursor.row, cursor.column );
}
