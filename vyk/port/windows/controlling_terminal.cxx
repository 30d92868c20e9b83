#include "port/controlling_terminal.hxx"

#include "port/host_process.hxx"
#include "port/screen_sequences.hxx"
#include "port/windows/console_io.hxx"

#include <cstdlib>
#include <windows.h>

namespace vyk {

namespace {

// One console per process: what the restore paths need, where the console event handler
// (another thread) reaches it.
HANDLE s_in = INVALID_HANDLE_VALUE;
HANDLE s_out = INVALID_HANDLE_VALUE;
DWORD s_savedIn = 0;
DWORD s_savedOut = 0;
volatile LONG s_onScreen = 0;

void Restore()
{
    if ( s_out == INVALID_HANDLE_VALUE )
        return;
    if ( InterlockedExchange( &s_onScreen, 0 ) )
        WriteConsoleText( s_out, LeaveScreen );
    SetConsoleMode( s_in, s_savedIn );
    SetConsoleMode( s_out, s_savedOut );
}

// Ctrl-C, Ctrl-Break, closing the window, logoff: the screen goes back before Windows ends
// the program as it would without us.
BOOL WINAPI RestoreOnEvent( DWORD )
{
    Restore();
    return FALSE;
}

HANDLE OpenConsole( const wchar_t * name )
{
    return CreateFileW( name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr );
}

} // namespace

std::optional<ControllingTerminal> ControllingTerminal::open()
{
    if ( s_out != INVALID_HANDLE_VALUE )
        return std::nullopt;
    // The console itself, whatever standard input and output are (the line may be on them).
    const HANDLE in = OpenConsole( L"CONIN$" );
    const HANDLE out = OpenConsole( L"CONOUT$" );
    DWORD inMode = 0;
    DWORD outMode = 0;
    const bool console = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && GetConsoleMode( in, &inMode ) &&
        GetConsoleMode( out, &outMode );
    // A console older than Windows 10 takes no VT sequences: the program then runs as without
    // a screen.
    if ( !console || !SetConsoleMode( out, outMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING ) )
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
    s_out = out;
    s_savedIn = inMode;
    s_savedOut = outMode;
    std::atexit( Restore );
    SetConsoleCtrlHandler( RestoreOnEvent, TRUE );
    return ControllingTerminal();
}

ControllingTerminal::ControllingTerminal( ControllingTerminal && other ) noexcept : owner_( other.owner_ ) { other.owner_ = false; }

ControllingTerminal::~ControllingTerminal()
{
    if ( !owner_ )
        return;
    Restore();
    SetConsoleCtrlHandler( RestoreOnEvent, FALSE );
    CloseHandle( s_in );
    CloseHandle( s_out );
    s_in = s_out = INVALID_HANDLE_VALUE;
}

void ControllingTerminal::enterScreen()
{
    write( EnterScreen );
    InterlockedExchange( &s_onScreen, 1 );
}

void ControllingTerminal::write( std::string_view bytes ) { WriteConsoleText( s_out, bytes ); }

std::string ControllingTerminal::readKeys()
{
    std::string keys;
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

// Windows Terminal shows the palette's exact colours; a plain console maps the 16 standard
// ones to the PC's own.
bool ControllingTerminal::trueColour() const { return HostEnvironment( "WT_SESSION" ).has_value(); }

void ControllingTerminal::beep() { write( "\a" ); }

} // namespace vyk
