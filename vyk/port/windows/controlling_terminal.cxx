// The Windows console as the terminal: keys from its input, the status screen in a screen buffer
// of its own (80 x 25, the PC palette) that is the active one while it shows. The user's buffer
// stays untouched behind it and comes back by making it active again.

#include "port/controlling_terminal.hxx"

#include "port/windows/console_events.hxx"
#include "port/windows/console_io.hxx"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <windows.h>

namespace vyk {

namespace {

// One console per process: what the restore paths need, where the console event handler
// (another thread) reaches it.
HANDLE s_in = INVALID_HANDLE_VALUE;
HANDLE s_user = INVALID_HANDLE_VALUE;
HANDLE s_screen = INVALID_HANDLE_VALUE;
DWORD s_savedIn = 0;
CONSOLE_SCREEN_BUFFER_INFO s_userShape{};
CONSOLE_CURSOR_INFO s_userCursor{};
CONSOLE_SCREEN_BUFFER_INFOEX s_userPalette{};
bool s_havePalette = false;
volatile LONG s_onScreen = 0;
std::array<Cell, ScreenColumns * ScreenRows> s_shown{};
bool s_shownKnown = false;

// The user's buffer active again, in its own size, cursor and colours: a console that draws
// into a terminal (Wine's) has one size and one palette for all its buffers.
void ShowUserScreen()
{
    SetConsoleActiveScreenBuffer( s_user );
    SetConsoleCursorInfo( s_user, &s_userCursor );
    CONSOLE_SCREEN_BUFFER_INFO now{};
    if ( GetConsoleScreenBufferInfo( s_user, &now ) &&
         ( now.dwSize.X != s_userShape.dwSize.X || now.dwSize.Y != s_userShape.dwSize.Y ) )
    {
        // Large enough for both windows first, then the window, then the size.
        SetConsoleScreenBufferSize( s_user, COORD{ std::max( now.dwSize.X, s_userShape.dwSize.X ),
                                                   std::max( now.dwSize.Y, s_userShape.dwSize.Y ) } );
        SetConsoleWindowInfo( s_user, TRUE, &s_userShape.srWindow );
        SetConsoleScreenBufferSize( s_user, s_userShape.dwSize );
    }
    CONSOLE_SCREEN_BUFFER_INFOEX colours{};
    colours.cbSize = sizeof colours;
    if ( s_havePalette && GetConsoleScreenBufferInfoEx( s_user, &colours ) &&
         !std::equal( std::begin( colours.ColorTable ), std::end( colours.ColorTable ), std::begin( s_userPalette.ColorTable ) ) )
    {
        std::copy( std::begin( s_userPalette.ColorTable ), std::end( s_userPalette.ColorTable ), colours.ColorTable );
        // The window given here counts its right and bottom edges exclusively.
        ++colours.srWindow.Right;
        ++colours.srWindow.Bottom;
        SetConsoleScreenBufferInfoEx( s_user, &colours );
    }
}

void Restore()
{
    if ( s_in == INVALID_HANDLE_VALUE )
        return;
    if ( InterlockedExchange( &s_onScreen, 0 ) )
        ShowUserScreen();
    SetConsoleMode( s_in, s_savedIn );
}

HANDLE OpenConsole( const wchar_t * name )
{
    return CreateFileW( name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr );
}

// 80 x 25 with the PC's colours, the window showing all of it where the console is large
// enough.
void ShapeScreen( HANDLE screen )
{
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    if ( GetConsoleScreenBufferInfoEx( screen, &info ) )
    {
        info.wAttributes = 0x07;
        for ( std::size_t i = 0; i < PcPalette.size(); ++i )
            info.ColorTable[i] = RGB( PcPalette[i] >> 16, ( PcPalette[i] >> 8 ) & 0xFF, PcPalette[i] & 0xFF );
        ++info.srWindow.Right;
        ++info.srWindow.Bottom;
        SetConsoleScreenBufferInfoEx( screen, &info );
    }
    // A buffer can't be smaller than its window: shrink the window first, then set the buffer.
    CONSOLE_SCREEN_BUFFER_INFO now{};
    if ( GetConsoleScreenBufferInfo( screen, &now ) )
    {
        const SMALL_RECT inside{ 0, 0, static_cast<SHORT>( std::min( now.srWindow.Right - now.srWindow.Left, ScreenColumns - 1 ) ),
                                 static_cast<SHORT>( std::min( now.srWindow.Bottom - now.srWindow.Top, ScreenRows - 1 ) ) };
        SetConsoleWindowInfo( screen, TRUE, &inside );
    }
    SetConsoleScreenBufferSize( screen, COORD{ ScreenColumns, ScreenRows } );
    const SMALL_RECT whole{ 0, 0, ScreenColumns - 1, ScreenRows - 1 };
    SetConsoleWindowInfo( screen, TRUE, &whole );
    // Writing the last cell of the last row must not scroll the screen.
    SetConsoleMode( screen, ENABLE_PROCESSED_OUTPUT );
}

} // namespace

std::optional<ControllingTerminal> ControllingTerminal::open()
{
    if ( s_in != INVALID_HANDLE_VALUE )
        return std::nullopt;
    // The console itself, whatever standard input and output are (the line may be on them).
    const HANDLE in = OpenConsole( L"CONIN$" );
    const HANDLE out = OpenConsole( L"CONOUT$" );
    DWORD inMode = 0;
    if ( in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE || !GetConsoleMode( in, &inMode ) ||
         !GetConsoleScreenBufferInfo( out, &s_userShape ) )
    {
        if ( in != INVALID_HANDLE_VALUE )
            CloseHandle( in );
        if ( out != INVALID_HANDLE_VALUE )
            CloseHandle( out );
        return std::nullopt;
    }
    // Keys one by one without echo; Ctrl-C stays the console's interrupt.
    const DWORD keysMode = ( inMode | ENABLE_PROCESSED_INPUT ) &
        ~static_cast<DWORD>( ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT );
    SetConsoleMode( in, keysMode );
    s_in = in;
    s_user = out;
    s_savedIn = inMode;
    GetConsoleCursorInfo( out, &s_userCursor );
    s_userPalette.cbSize = sizeof s_userPalette;
    s_havePalette = GetConsoleScreenBufferInfoEx( out, &s_userPalette ) != 0;
    std::atexit( Restore );
    RestoreOnConsoleEvent( Restore );
    return ControllingTerminal();
}

ControllingTerminal::~ControllingTerminal()
{
    if ( !owner_ )
        return;
    Restore();
    ForgetConsoleEventRestore( Restore );
    if ( s_screen != INVALID_HANDLE_VALUE )
        CloseHandle( s_screen );
    CloseHandle( s_in );
    CloseHandle( s_user );
    s_in = s_user = s_screen = INVALID_HANDLE_VALUE;
    s_shownKnown = false;
}

void ControllingTerminal::enterScreen()
{
    s_screen = CreateConsoleScreenBuffer( GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          CONSOLE_TEXTMODE_BUFFER, nullptr );
    if ( s_screen == INVALID_HANDLE_VALUE )
        return;
    ShapeScreen( s_screen );
    s_shownKnown = false;
    InterlockedExchange( &s_onScreen, 1 );
    SetConsoleActiveScreenBuffer( s_screen );
}

void ControllingTerminal::show( const ScreenFrame & screen )
{
    if ( s_screen == INVALID_HANDLE_VALUE )
        return;
    for ( int row = 0; row < ScreenRows; ++row )
    {
        const auto first = screen.cells.begin() + row * ScreenColumns;
        const auto shown = s_shown.begin() + row * ScreenColumns;
        if ( s_shownKnown && std::equal( first, first + ScreenColumns, shown ) )
            continue;
        std::copy( first, first + ScreenColumns, shown );
        CHAR_INFO line[ScreenColumns];
        for ( int column = 0; column < ScreenColumns; ++column )
        {
            const Cell & cell = first[column];
            line[column].Char.UnicodeChar = static_cast<WCHAR>( cell.character );
            // The console's attribute bits are the PC's: blue, green, red, intensity, then the
            // same for the background.
            line[column].Attributes = cell.attribute;
        }
        SMALL_RECT region{ 0, static_cast<SHORT>( row ), ScreenColumns - 1, static_cast<SHORT>( row ) };
        WriteConsoleOutputW( s_screen, line, COORD{ ScreenColumns, 1 }, COORD{ 0, 0 }, &region );
    }
    s_shownKnown = true;
    CONSOLE_CURSOR_INFO cursor{};
    GetConsoleCursorInfo( s_screen, &cursor );
    cursor.bVisible = screen.cursor.has_value();
    SetConsoleCursorInfo( s_screen, &cursor );
    if ( screen.cursor )
        SetConsoleCursorPosition( s_screen, COORD{ static_cast<SHORT>( screen.cursor->column - 1 ),
                                                   static_cast<SHORT>( screen.cursor->row - 1 ) } );
}

std::string ControllingTerminal::readKeys()
{
    std::string keys;
    // A console fed by a terminal (Wine's) takes in what was typed when its input is waited
    // on, not when its events are counted: a wait for no time comes first.
    WaitForSingleObject( s_in, 0 );
    DWORD pending = 0;
    while ( GetNumberOfConsoleInputEvents( s_in, &pending ) && pending > 0 )
    {
        INPUT_RECORD records[32];
        DWORD read = 0;
        if ( !ReadConsoleInputW( s_in, records, 32, &read ) || read == 0 )
            break;
        for ( DWORD i = 0; i < read; ++i )
            if ( records[i].EventType == KEY_EVENT )
                keys += KeyBytes( records[i].Event.KeyEvent );
    }
    return keys;
}

void ControllingTerminal::beep() { MessageBeep( MB_OK ); }

} // namespace vyk
