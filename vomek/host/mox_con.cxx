#include "host/mox_con.hxx"

#include "host/console_input.hxx"
#include "host/moxtrace.hxx"
#include "host/terminal_display.hxx"
#include "host/terminal_restore.hxx"

#include <chrono>
#include <termios.h>
#include <unistd.h>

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
    keyFd = HostKeyInputFd();
    termios saved {};
    if ( keyFd < 0 || 0 != tcgetattr( keyFd, &saved ) )
        return;
    oldInputConsoleMode = std::make_unique<termios>( saved );

    // Every key reaches the emulator as it is typed: no echo, no line editing, no flow control,
    // Enter as CR, and Ctrl-C/Ctrl-Z/Ctrl-\ as bytes (Ctrl-C goes to the handler from there).
    termios raw = saved;
    raw.c_iflag &= ~(tcflag_t) ( BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF );
    raw.c_lflag &= ~(tcflag_t) ( ECHO | ECHONL | ICANON | ISIG | IEXTEN );
    raw.c_cc[ VMIN ] = 0;
    raw.c_cc[ VTIME ] = 0;

    RememberInputModeForRestore( keyFd, saved );
    InstallTerminalRestoreHandlers();
    tcsetattr( keyFd, TCSANOW, &raw );
    tracer.Trace( "old and new console input mode: %#x, %#x\n", (unsigned) saved.c_lflag, (unsigned) raw.c_lflag );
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
    ForgetInputModeForRestore();
    if ( oldInputConsoleMode )
        tcsetattr( keyFd, TCSAFLUSH, oldInputConsoleMode.get() );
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
