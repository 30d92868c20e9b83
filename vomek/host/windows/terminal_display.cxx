// The Windows console as the display: a screen buffer of its own, 80 columns by the text mode's
// rows with the PC palette, made the active one while the program runs. The user's screen buffer
// stays untouched behind it and comes back by making it active again, which the restore action
// does too (console events, crashes).

#include "host/terminal_display.hxx"

#include "host/moxtrace.hxx"
#include "host/terminal_render.hxx"
#include "host/terminal_restore.hxx"
#include "host/tty_output.hxx"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <windows.h>

namespace
{
// The user's screen buffer, its shape and its cursor, for the restore action.
HANDLE s_userScreen = nullptr;
CONSOLE_SCREEN_BUFFER_INFO s_userShape {};
CONSOLE_CURSOR_INFO s_userCursor {};

// Makes the user's buffer active again in its own size and with its cursor: a console that draws
// into a terminal (Wine's) has one size for all its buffers, gave it the program's, and leaves the
// terminal's cursor as the program's buffer last set it.
void ShowUserScreen()
{
    SetConsoleActiveScreenBuffer( s_userScreen );
    SetConsoleCursorInfo( s_userScreen, &s_userCursor );
    CONSOLE_SCREEN_BUFFER_INFO now {};
    if ( !GetConsoleScreenBufferInfo( s_userScreen, &now ) ||
         ( now.dwSize.X == s_userShape.dwSize.X && now.dwSize.Y == s_userShape.dwSize.Y ) )
        return;
    // Large enough for both windows first, then the window, then the size.
    SetConsoleScreenBufferSize(
        s_userScreen, COORD { std::max( now.dwSize.X, s_userShape.dwSize.X ), std::max( now.dwSize.Y, s_userShape.dwSize.Y ) } );
    SetConsoleWindowInfo( s_userScreen, TRUE, &s_userShape.srWindow );
    SetConsoleScreenBufferSize( s_userScreen, s_userShape.dwSize );
}

class ConsoleDisplay final : public TerminalDisplay
{
public:
    void Open( int rows ) override
    {
        shown.Reset( rows );
        // Redirected output gets no console calls at all; -m shows the screen instead.
        HANDLE out = GetStdHandle( STD_OUTPUT_HANDLE );
        CONSOLE_SCREEN_BUFFER_INFO userShape {};
        if ( !GetConsoleScreenBufferInfo( out, &userShape ) )
            return;
        screen = CreateConsoleScreenBuffer( GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr );
        if ( INVALID_HANDLE_VALUE == screen )
            return;
        HostFlushStdout(); // what tty mode wrote belongs to the user's screen
        active = true;
        userScreen = out;
        userPalette.cbSize = sizeof userPalette;
        havePalette = GetConsoleScreenBufferInfoEx( userScreen, &userPalette );
        Shape();
        // Writing the last cell of the last row must not scroll the area.
        SetConsoleMode( screen, ENABLE_PROCESSED_OUTPUT );
        Blank();
        s_userScreen = userScreen;
        s_userShape = userShape;
        GetConsoleCursorInfo( userScreen, &s_userCursor );
        RememberOutputRestore( ShowUserScreen );
        SetConsoleActiveScreenBuffer( screen );
    }

    void Close( bool, bool keepContent ) override
    {
        // The program's screen goes with its buffer, so there is nothing to clear.
        if ( !active )
            return;
        active = false;
        ForgetOutputRestore();
        ShowUserScreen();
        CloseHandle( screen );
        PutPaletteBack();
        if ( keepContent )
            WriteLastContent();
    }

    void WriteRow( int row, const DisplayCell ( &cells )[ DisplayColumns ], int cursorRow, int cursorColumn ) override
    {
        if ( !active || !shown.Keep( row, cells ) )
            return;
        if ( row >= shown.count )
            return;
        CHAR_INFO line[ DisplayColumns ];
        for ( int column = 0; column < DisplayColumns; column++ )
        {
            line[ column ].Char.UnicodeChar = (WCHAR) cells[ column ].glyph;
            // The console's attribute bits are the PC's: blue, green, red, intensity, then the
            // same for the background.
            line[ column ].Attributes = cells[ column ].attribute;
        }
        SMALL_RECT region { 0, (SHORT) row, DisplayColumns - 1, (SHORT) row };
        if ( !WriteConsoleOutputW( screen, line, COORD { DisplayColumns, 1 }, COORD { 0, 0 }, &region ) )
            tracer.Trace( "writeconsole failed row %u with error %d\n", (unsigned) row, (int) GetLastError() );
        MoveCursor( cursorRow, cursorColumn );
    }

    void MoveCursor( int row, int column ) override
    {
        if ( active )
            SetConsoleCursorPosition(
                screen,
                COORD { (SHORT) std::clamp( column, 0, DisplayColumns - 1 ), (SHORT) std::clamp( row, 0, shown.count - 1 ) } );
    }

    void ShowCursor( bool visible ) override
    {
        if ( !active )
            return;
        // Visible as a full block, the shape a DOS program asks for when it shows the cursor.
        CONSOLE_CURSOR_INFO cursor {};
        GetConsoleCursorInfo( screen, &cursor );
        if ( visible )
            cursor.dwSize = 100;
        cursor.bVisible = visible;
        SetConsoleCursorInfo( screen, &cursor );
    }

private:
    // DisplayColumns x shown.count with the PC palette, the window showing all of it where the
    // screen is large enough.
    void Shape()
    {
        CONSOLE_SCREEN_BUFFER_INFOEX info {};
        info.cbSize = sizeof info;
        if ( GetConsoleScreenBufferInfoEx( screen, &info ) )
        {
            info.wAttributes = 0x07;
            for ( int i = 0; i < 16; i++ )
                info.ColorTable[ i ] = RGB( PcPalette[ i ].red, PcPalette[ i ].green, PcPalette[ i ].blue );
            // The window given here counts its right and bottom edges exclusively.
            info.srWindow.Right++;
            info.srWindow.Bottom++;
            SetConsoleScreenBufferInfoEx( screen, &info );
        }
        // A buffer can't be smaller than its window: shrink the window first, then set the buffer.
        CONSOLE_SCREEN_BUFFER_INFO now {};
        if ( GetConsoleScreenBufferInfo( screen, &now ) )
        {
            SMALL_RECT inside { 0, 0, (SHORT) std::min( now.srWindow.Right - now.srWindow.Left, DisplayColumns - 1 ),
                                (SHORT) std::min( now.srWindow.Bottom - now.srWindow.Top, shown.count - 1 ) };
            SetConsoleWindowInfo( screen, TRUE, &inside );
        }
        SetConsoleScreenBufferSize( screen, COORD { DisplayColumns, (SHORT) shown.count } );
        SMALL_RECT whole { 0, 0, DisplayColumns - 1, (SHORT) ( shown.count - 1 ) };
        SetConsoleWindowInfo( screen, TRUE, &whole );
    }

    void Blank()
    {
        DWORD written;
        DWORD cells = (DWORD) ( DisplayColumns * shown.count );
        FillConsoleOutputCharacterW( screen, L' ', cells, COORD { 0, 0 }, &written );
        FillConsoleOutputAttribute( screen, 0x07, cells, COORD { 0, 0 }, &written );
        SetConsoleCursorPosition( screen, COORD { 0, 0 } );
    }

    // A console may keep one palette for all its buffers: the user's comes back as it was.
    void PutPaletteBack()
    {
        CONSOLE_SCREEN_BUFFER_INFOEX now {};
        now.cbSize = sizeof now;
        if ( !havePalette || !GetConsoleScreenBufferInfoEx( userScreen, &now ) ||
             0 == memcmp( now.ColorTable, userPalette.ColorTable, sizeof now.ColorTable ) )
            return;
        std::copy( std::begin( userPalette.ColorTable ), std::end( userPalette.ColorTable ), now.ColorTable );
        now.srWindow.Right++;
        now.srWindow.Bottom++;
        SetConsoleScreenBufferInfoEx( userScreen, &now );
    }

    // The rows down to the last one that shows anything, as lines of the user's screen in their
    // colours.
    void WriteLastContent()
    {
        CONSOLE_SCREEN_BUFFER_INFO user {};
        if ( !GetConsoleScreenBufferInfo( userScreen, &user ) )
            return;
        int rows = shown.ShowingAnything();
        for ( int row = 0; row < rows; row++ )
        {
            const DisplayCell * cells = shown.cells[ row ];
            int length = DisplayColumns;
            while ( length > 0 && u' ' == cells[ length - 1 ].glyph && 0 == ( cells[ length - 1 ].attribute & 0x70 ) )
                length--;
            for ( int start = 0; start < length; )
            {
                int end = start;
                std::wstring run;
                while ( end < length && cells[ end ].attribute == cells[ start ].attribute )
                    run += (wchar_t) cells[ end++ ].glyph;
                SetConsoleTextAttribute( userScreen, cells[ start ].attribute );
                DWORD written;
                WriteConsoleW( userScreen, run.data(), (DWORD) run.size(), &written, nullptr );
                start = end;
            }
            SetConsoleTextAttribute( userScreen, user.wAttributes );
            // A row as wide as the screen has moved the cursor to the next line already.
            if ( length < user.dwSize.X )
            {
                DWORD written;
                WriteConsoleW( userScreen, L"\r\n", 2, &written, nullptr );
            }
        }
    }

    ShownRows shown;
    bool active = false;
    HANDLE screen = nullptr;
    HANDLE userScreen = nullptr;
    CONSOLE_SCREEN_BUFFER_INFOEX userPalette {};
    bool havePalette = false;
};
} // namespace

// Never destroyed: the console configuration restores through it from its own destructor at
// process exit, whatever the order in which static objects go.
TerminalDisplay & HostTerminalDisplay()
{
    static ConsoleDisplay & console = *new ConsoleDisplay;
    return console;
}
