#include "host/terminal_restore.hxx"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace
{
// Plain static storage: the handler may run at any moment on any thread, so it reads only these,
// and each "valid" flag is set after its data is complete and cleared before it changes.
termios s_savedInput {};
int s_inputFd = STDIN_FILENO;
volatile sig_atomic_t s_inputValid = 0;
char s_outputBytes[ 128 ];
volatile sig_atomic_t s_outputLength = 0;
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

bool WriteFully( int fd, const char * bytes, size_t length )
{
    while ( length > 0 )
    {
        ssize_t written = write( fd, bytes, length );
        if ( written < 0 )
        {
            if ( EINTR == errno )
                continue;
            return false;
        }
        bytes += written;
        length -= (size_t) written;
    }
    return true;
}

void RememberInputModeForRestore( int fd, const termios & saved )
{
    s_inputValid = 0;
    s_inputFd = fd;
    s_savedInput = saved;
    s_inputValid = 1;
}

void ForgetInputModeForRestore() { s_inputValid = 0; }

void RememberOutputRestoreBytes( const char * bytes )
{
    s_outputLength = 0;
    size_t length = strlen( bytes );
    if ( length >= sizeof s_outputBytes )
        length = sizeof s_outputBytes - 1;
    memcpy( s_outputBytes, bytes, length );
    s_outputLength = (sig_atomic_t) length;
}

void ForgetOutputRestoreBytes() { s_outputLength = 0; }

void RestoreTerminalNow()
{
    sig_atomic_t length = s_outputLength;
    s_outputLength = 0;
    if ( length > 0 )
        WriteFully( STDOUT_FILENO, s_outputBytes, (size_t) length );
    if ( s_inputValid )
    {
        s_inputValid = 0;
        tcsetattr( s_inputFd, TCSAFLUSH, &s_savedInput );
    }
}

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
