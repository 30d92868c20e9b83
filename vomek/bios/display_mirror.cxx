// The active text page mirrored into the terminal display: only rows that differ from what was
// last written are redrawn, and the terminal cursor follows the BIOS cursor.

#include "bios/bios_data.hxx"
#include "host/cp437.hxx"
#include "host/mox_con.hxx"
#include "host/moxtrace.hxx"
#include "host/terminal_display.hxx"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

bool g_use80xRowsMode = false;
bool s_firstTimeFlip = true;
uint8_t g_bufferLastUpdate[ LastUpdateBufferBytes ];

namespace
{
// The terminal cursor position of a BIOS cursor slot, which the program may have set off-screen.
void CursorOnScreen( CursorPosition position, int & row, int & column )
{
    row = std::min<int>( position.row, GetScreenRows() - 1 );
    column = std::min<int>( position.column, ScreenColumnsM1 );
}

void WriteRow( int y )
{
    const uint8_t * cells = GetVideoMem( GetActiveDisplayPage() ) + y * BytesPerRow;
    memcpy( g_bufferLastUpdate + y * BytesPerRow, cells, BytesPerRow );
    DisplayCell row[ DisplayColumns ];
    for ( int x = 0; x < DisplayColumns; x++ )
        row[ x ] = { CP437_to_Unicode[ cells[ 2 * x ] ], cells[ 2 * x + 1 ] };
    int cursorRow, cursorColumn;
    CursorOnScreen( GetCursorPosition( GetActiveDisplayPage() ), cursorRow, cursorColumn );
    ActiveTerminalDisplay().WriteRow( y, row, cursorRow, cursorColumn );
}
} // namespace

void PerhapsFlipTo80xRows()
{
    if ( !s_firstTimeFlip )
        return;
    s_firstTimeFlip = false;
    if ( g_forceConsole )
        return;
    g_use80xRowsMode = true;
    tracer.Trace( "  EstablishConsoleOutput width %u height %u, outputEstablished %d\n", ScreenColumns, GetScreenRows(),
                  g_consoleConfig.OutputEstablished() );
    g_consoleConfig.EstablishConsoleOutput( ScreenColumns, GetScreenRows() );
    ClearDisplay();
}

bool DisplayUpdateRequired()
{
    return 0 != memcmp( GetVideoMem( GetActiveDisplayPage() ), g_bufferLastUpdate, GetScreenRows() * BytesPerRow );
}

bool UpdateDisplay()
{
    if ( ActiveTerminalDisplay().TakeRedrawRequest() )
        ClearLastUpdateBuffer();
    if ( !DisplayUpdateRequired() )
        return false;
    const uint8_t * page = GetVideoMem( GetActiveDisplayPage() );
    for ( int y = 0; y < GetScreenRows(); y++ )
        if ( 0 != memcmp( page + y * BytesPerRow, g_bufferLastUpdate + y * BytesPerRow, BytesPerRow ) )
            WriteRow( y );
    return true;
}

void UpdateDisplayRow( int y )
{
    if ( y >= 0 && y < GetScreenRows() )
        WriteRow( y );
}

bool throttled_UpdateDisplay( int delay_ms )
{
    static bool started = false;
    static std::chrono::steady_clock::time_point last;
    auto now = std::chrono::steady_clock::now();
    if ( !started )
    {
        started = true;
        last = now;
        return false;
    }
    if ( std::chrono::duration_cast<std::chrono::milliseconds>( now - last ).count() < delay_ms )
        return false;
    last = now;
    return UpdateDisplay();
}

void ClearDisplay()
{
    std::fill( std::begin( blankLine ), std::end( blankLine ), (uint16_t) 0x0720 );
    uint8_t * page = GetVideoMem( GetActiveDisplayPage() );
    for ( int y = 0; y < GetScreenRows(); y++ )
        memcpy( page + y * BytesPerRow, blankLine, BytesPerRow );
}

void ClearLastUpdateBuffer() { memset( g_bufferLastUpdate, 0, sizeof g_bufferLastUpdate ); }

void UpdateScreenCursorPosition()
{
    int row, column;
    CursorOnScreen( GetCursorPosition( GetActiveDisplayPage() ), row, column );
    ActiveTerminalDisplay().MoveCursor( row, column );
}

void UpdateScreenCursorPosition( int row, int column )
{
    ActiveTerminalDisplay().MoveCursor( std::clamp( row, 0, GetScreenRows() - 1 ), std::clamp( column, 0, ScreenColumnsM1 ) );
}

void SetHostCursorVisible( bool visible ) { ActiveTerminalDisplay().ShowCursor( visible ); }

void printDisplayBuffer( uint8_t page )
{
    printf( "  cga memory buffer %d\n", page );
    if ( 0xff == GetScreenRowsM1() )
        return;
    const uint8_t * cells = GetVideoMem( page );
    for ( int y = 0; y < GetScreenRows(); y++ )
    {
        const uint8_t * row = cells + y * BytesPerRow;
        bool printable = false;
        for ( int x = 0; x < ScreenColumns; x++ )
            printable = printable || ( row[ 2 * x ] >= 0x21 && row[ 2 * x ] <= 0x7e );
        if ( !printable )
            continue;
        printf( "    row %02d: '", y );
        for ( int x = 0; x < ScreenColumns; x++ )
        {
            uint8_t ch = row[ 2 * x ];
            putchar( ch < 0x20 || ch > 0x7e ? ' ' : ch );
        }
        printf( "'\n" );
    }
}
