// The reader of the terminal that gives the keys. Its bytes are read only when poll says they are
// there (the terminal is in raw mode with VMIN = VTIME = 0, so reads never block) and go to the
// decoding queue; the keyboard peek thread and the main thread may both pump it.

#include "host/console_input.hxx"

#include "host/key_input.hxx"
#include "host/posix/wait_readable.hxx"
#include "host/terminal_restore.hxx"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace
{
std::mutex & s_readMutex = *new std::mutex; // never destroyed, as the queue

// The terminal hung up: poll would report it at once forever, so waits just sleep.
std::atomic<bool> s_terminalGone { false };

// The controlling terminal once opened for keys.
std::atomic<int> s_keyFd { -1 };

// Standard input when it is a terminal, else the controlling terminal once opened; -1 for none.
int KeyInputFd()
{
    static const bool stdinTerminal = HostStdinIsTerminal();
    return stdinTerminal ? STDIN_FILENO : s_keyFd.load();
}

// The mode raw input replaced, in plain static storage for the restore action (which may run in
// a signal handler).
termios s_savedMode {};
int s_savedFd = -1;

void PutInputModeBack() { tcsetattr( s_savedFd, TCSAFLUSH, &s_savedMode ); }
} // namespace

void PumpKeyInput( ConsoleInputQueue & queue, int timeout_ms )
{
    // Redirected input is read byte by byte through redirected_getch, never decoded as keys.
    int keyFd = KeyInputFd();
    if ( keyFd < 0 )
        return;
    // An incomplete escape sequence must be finished by the escape wait even when nothing else
    // arrives, so such a wait is cut short.
    int escapeCheck_ms = (int) ConsoleInputQueue::EscapeWait.count() / 2;
    if ( queue.HasIncompleteSequence() && timeout_ms > escapeCheck_ms )
        timeout_ms = escapeCheck_ms;
    if ( s_terminalGone )
    {
        std::this_thread::sleep_for( std::chrono::milliseconds( timeout_ms ) );
        return;
    }
    // Waiting without holding the reader's lock lets the other thread take what has arrived
    // meanwhile.
    if ( timeout_ms > 0 )
        HostWaitReadable( keyFd, timeout_ms );

    std::lock_guard<std::mutex> lock( s_readMutex );
    if ( HostWaitReadable( keyFd, 0 ) )
    {
        uint8_t buffer[ 256 ];
        ssize_t got = read( keyFd, buffer, sizeof buffer );
        if ( got > 0 )
            queue.Feed( buffer, (size_t) got, ConsoleInputQueue::Clock::now() );
        else if ( 0 == got || ( EINTR != errno && EAGAIN != errno ) )
            s_terminalGone = true; // readable yet nothing to read: the terminal is gone
    }
    queue.Expire( ConsoleInputQueue::Clock::now() );
}

bool HostKeysFromTerminal() { return KeyInputFd() >= 0; }

bool HostOpenKeyTerminal()
{
    if ( HostKeysFromTerminal() )
        return true;
    int fd = open( "/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC );
    if ( fd < 0 )
        return false;
    s_keyFd = fd;
    return true;
}

bool HostEnterRawKeyInput( unsigned & oldMode, unsigned & newMode )
{
    int keyFd = KeyInputFd();
    termios saved {};
    if ( keyFd < 0 || 0 != tcgetattr( keyFd, &saved ) )
        return false;

    // Every key reaches the emulator as it is typed: no echo, no line editing, no flow control,
    // Enter as CR, and Ctrl-C/Ctrl-Z/Ctrl-\ as bytes (Ctrl-C goes to the handler from there).
    termios raw = saved;
    raw.c_iflag &= ~(tcflag_t) ( BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF );
    raw.c_lflag &= ~(tcflag_t) ( ECHO | ECHONL | ICANON | ISIG | IEXTEN );
    raw.c_cc[ VMIN ] = 0;
    raw.c_cc[ VTIME ] = 0;

    ForgetInputRestore();
    s_savedFd = keyFd;
    s_savedMode = saved;
    RememberInputRestore( PutInputModeBack );
    InstallTerminalRestoreHandlers();
    tcsetattr( keyFd, TCSANOW, &raw );
    oldMode = (unsigned) saved.c_lflag;
    newMode = (unsigned) raw.c_lflag;
    return true;
}

void HostLeaveRawKeyInput()
{
    ForgetInputRestore();
    if ( s_savedFd >= 0 )
        PutInputModeBack();
}
