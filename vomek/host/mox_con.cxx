#include "host/mox_con.hxx"

#include "host/console_input.hxx"
#include "host/moxtrace.hxx"
#include "host/terminal_display.hxx"
#include "host/terminal_restore.hxx"

#include <chrono>

ConsoleConfiguration g_consoleConfig;

// The constructor leaves the terminal alone: the front end establishes the input as its first
// step, and programs that only link this code (tests, --help) never touch the terminal.
ConsoleConfiguration::ConsoleConfiguration() = default;

ConsoleConfiguration::~ConsoleConfiguration()
{
    RestoreConsoleInput();
    RestoreConsoleOutput( true );
}

void ConsoleConfiguration::EstablishConsoleInput( ConsoleControlHandler handler )
{
    if ( inputEstablished )
        RestoreConsoleInput();
    unsigned oldMode, newMode;
    if ( !HostEnterRawKeyInput( oldMode, newMode ) )
        return;
    tracer.Trace( "old and new console input mode: %#x, %#x\n", oldMode, newMode );
    SetInterruptKeyHandler( handler );
    inputEstablished = true;
}

void ConsoleConfiguration::EstablishConsoleOutput( int, int height )
{
    if ( outputEstablished )
        return;
    InstallTerminalRestoreHandlers();
    ActiveTerminalDisplay().Open( height );
    outputEstablished = true;
}

void ConsoleConfiguration::RestoreConsoleInput()
{
    if ( !inputEstablished )
        return;
    inputEstablished = false;
    SetInterruptKeyHandler( nullptr );
    HostLeaveRawKeyInput();
}

void ConsoleConfiguration::RestoreConsoleOutput( bool clearScreen )
{
    if ( !outputEstablished )
        return;
    ActiveTerminalDisplay().Close( clearScreen, false );
    outputEstablished = false;
}

void ConsoleConfiguration::RestoreConsole( bool clearScreen )
{
    RestoreConsoleInput();
    if ( !outputEstablished )
        return;
    // Leaving the alternate screen would take the program's last screen with it; without
    // clearing (-d, fatal errors) it is shown again on the normal screen.
    ActiveTerminalDisplay().Close( clearScreen, !clearScreen );
    outputEstablished = false;
}

bool ConsoleConfiguration::throttled_kbhit()
{
    static bool started = false;
    static std::chrono::steady_clock::time_point last;
    auto now = std::chrono::steady_clock::now();
    if ( started && std::chrono::duration_cast<std::chrono::nanoseconds>( now - last ).count() <= 50'999'999 )
        return false;
    started = true;
    last = now;
    if ( HostKeysFromTerminal() )
        return HostConsoleInputWaiting();
    return HostRedirectedInputAvailable();
}

bool throttled_kbhit() { return g_consoleConfig.throttled_kbhit(); }
