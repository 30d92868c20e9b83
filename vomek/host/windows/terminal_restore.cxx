// Ctrl-C and Ctrl-Break that the interrupt key handler does not take, the console window
// closing, logoff, shutdown, an abort and a crash restore the console before the process ends.

#include "host/terminal_restore.hxx"

#include "host/key_input.hxx"

#include <atomic>
#include <csignal>
#include <windows.h>

namespace
{
std::atomic<bool> s_handlersInstalled { false };
LPTOP_LEVEL_EXCEPTION_FILTER s_previousFilter = nullptr;

// Runs on a thread the console creates for the event; FALSE lets the default handling end the
// process.
BOOL WINAPI ConsoleEvent( DWORD type )
{
    if ( ( CTRL_C_EVENT == type || CTRL_BREAK_EVENT == type ) && OfferInterruptEvent( (int) type ) )
        return TRUE;
    RestoreTerminalNow();
    return FALSE;
}

LONG WINAPI Crashed( EXCEPTION_POINTERS * exception )
{
    RestoreTerminalNow();
    return s_previousFilter ? s_previousFilter( exception ) : EXCEPTION_CONTINUE_SEARCH;
}

extern "C" void Aborted( int signal_number )
{
    RestoreTerminalNow();
    signal( signal_number, SIG_DFL );
    raise( signal_number );
}
} // namespace

void InstallTerminalRestoreHandlers()
{
    if ( s_handlersInstalled.exchange( true ) )
        return;
    SetConsoleCtrlHandler( ConsoleEvent, TRUE );
    s_previousFilter = SetUnhandledExceptionFilter( Crashed );
    signal( SIGABRT, Aborted );
}
