#include "port/terminal.hxx"

#include "port/windows/console_io.hxx"
#include "port/windows/wide_text.hxx"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <windows.h>

namespace vyk {

namespace {

struct StreamState
{
    HANDLE handle = nullptr;
    bool console = false;
    bool colours = false; // the console takes VT sequences (Windows 10 and later)
    DWORD savedMode = 0;
};

StreamState s_streams[2];

void RestoreModes()
{
    for ( const StreamState & s : s_streams )
        if ( s.colours )
            SetConsoleMode( s.handle, s.savedMode );
}

// Looked at once: the highlighting of messages asks the console for its VT sequences, and
// the console gets its own mode back at exit.
const StreamState & State( TerminalStream stream )
{
    StreamState & s = s_streams[stream == TerminalStream::Output ? 0 : 1];
    if ( s.handle )
        return s;
    s.handle = GetStdHandle( stream == TerminalStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE );
    s.console = GetConsoleMode( s.handle, &s.savedMode ) != 0;
    if ( s.console && SetConsoleMode( s.handle, s.savedMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING ) )
    {
        s.colours = true;
        static const bool s_restoreAtExit = std::atexit( RestoreModes ) == 0;
        (void) s_restoreAtExit;
    }
    return s;
}

std::FILE * Stream( TerminalStream stream ) { return stream == TerminalStream::Output ? stdout : stderr; }

// The code page a redirected stream's reader is meant to see: the console's, or the OEM one
// when there is no console.
UINT TextCodePage()
{
    const UINT page = GetConsoleOutputCP();
    return page != 0 ? page : GetOEMCP();
}

} // namespace

bool IsTerminal( TerminalStream stream ) { return State( stream ).colours; }

void WriteText( TerminalStream stream, std::string_view utf8 )
{
    const StreamState & s = State( stream );
    if ( s.console && WriteConsoleText( s.handle, utf8 ) )
        return;
    const UINT page = TextCodePage();
    std::string shown( utf8 );
    if ( page != CP_UTF8 )
    {
        const std::wstring wide = Widen( utf8 );
        const int size = WideCharToMultiByte( page, 0, wide.data(), static_cast<int>( wide.size() ), nullptr, 0, nullptr, nullptr );
        shown.assign( static_cast<std::size_t>( size > 0 ? size : 0 ), '\0' );
        if ( size > 0 )
            WideCharToMultiByte( page, 0, wide.data(), static_cast<int>( wide.size() ), shown.data(), size, nullptr, nullptr );
    }
    std::fwrite( shown.data(), 1, shown.size(), Stream( stream ) );
}

void FlushText( TerminalStream stream ) { std::fflush( Stream( stream ) ); }

bool ReadKeyPress()
{
    constexpr wchar_t CtrlC = 0x03;
    const HANDLE in = GetStdHandle( STD_INPUT_HANDLE );
    DWORD saved = 0;
    if ( !GetConsoleMode( in, &saved ) )
    {
        char bytes[16];
        DWORD n = 0;
        const bool read = ReadFile( in, bytes, sizeof bytes, &n, nullptr ) && n > 0;
        return !( read && bytes[0] == CtrlC );
    }
    // Ctrl-C comes as a key, not as the console's interrupt.
    SetConsoleMode( in, saved & ~static_cast<DWORD>( ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT ) );
    bool notCtrlC = true;
    for ( ;; )
    {
        INPUT_RECORD record{};
        DWORD n = 0;
        if ( !ReadConsoleInputW( in, &record, 1, &n ) || n == 0 )
            break;
        if ( record.EventType != KEY_EVENT || KeyBytes( record.Event.KeyEvent ).empty() )
            continue;
        notCtrlC = record.Event.KeyEvent.uChar.UnicodeChar != CtrlC;
        break;
    }
    SetConsoleMode( in, saved );
    return notCtrlC;
}

} // namespace vyk
