// The end-of-process and crash signals restore the terminal before they take their course.

#include "host/terminal_restore.hxx"

#include <atomic>
#include <cerrno>
#include <csignal>

namespace
{
std::atomic<bool> s_handlersInstalled { false };

extern "C" void RestoreAndResignal( int signal_number )
{
    int saved_errno = errno;
    RestoreTerminalNow();
    errno = saved_errno;
    // The handler was installed with SA_RESETHAND, so this raise (or the faulting instruction
    // executing again) takes the default action.
    raise( signal_number );
}
} // namespace

void InstallTerminalRestoreHandlers()
{
    if ( s_handlersInstalled.exchange( true ) )
        return;
    static const int signals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT };
    for ( int signal_number : signals )
    {
        struct sigaction action = {};
        action.sa_handler = RestoreAndResignal;
        sigemptyset( &action.sa_mask );
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction( signal_number, &action, nullptr );
    }
}
