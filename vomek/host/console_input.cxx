// The reader of the terminal that gives the keys. Its bytes are read only when poll says they are
// there (the terminal is in raw mode with VMIN = VTIME = 0, so reads never block) and go to the
// decoding queue; the keyboard peek thread and the main thread may both pump it.

#include "host/console_input.hxx"

#include "host/console_input_queue.hxx"
#include "host/mox_os.hxx"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace
{
// Never destroyed: the peek thread and the exit-time restore may still use them while static
// objects are being destroyed.
ConsoleInputQueue & s_queue = *new ConsoleInputQueue;
std::mutex & s_readMutex = *new std::mutex;

// The terminal hung up: poll would report it at once forever, so waits just sleep.
std::atomic<bool> s_terminalGone { false };

// Standard input when it is a terminal; the controlling terminal once opened for keys.
std::atomic<int> s_keyFd { -1 };

// Waits up to timeout_ms for terminal bytes (without holding the reader's lock, so the other
// thread can take what has arrived meanwhile), then reads and decodes whatever is there.
void PumpTerminal( int timeout_ms )
{
    // Redirected input is read byte by byte through redirected_getch, never decoded as keys.
    int keyFd = HostKeyInputFd();
    if ( keyFd < 0 )
        return;
    // An incomplete escape sequence must be finished by the escape wait even when nothing else
    // arrives, so such a wait is cut short.
    int escapeCheck_ms = (int) ConsoleInputQueue::EscapeWait.count() / 2;
    if ( s_queue.HasIncompleteSequence() && timeout_ms > escapeCheck_ms )
        timeout_ms = escapeCheck_ms;
    if ( s_terminalGone )
    {
        std::this_thread::sleep_for( std::chrono::milliseconds( timeout_ms ) );
        return;
    }
    if ( timeout_ms > 0 )
        HostWaitReadable( keyFd, timeout_ms );

    std::lock_guard<std::mutex> lock( s_readMutex );
    if ( HostWaitReadable( keyFd, 0 ) )
    {
        uint8_t buffer[ 256 ];
        ssize_t got = read( keyFd, buffer, sizeof buffer );
        if ( got > 0 )
            s_queue.Feed( buffer, (size_t) got, ConsoleInputQueue::Clock::now() );
        else if ( 0 == got || ( EINTR != errno && EAGAIN != errno ) )
            s_terminalGone = true; // readable yet nothing to read: the terminal is gone
    }
    s_queue.Expire( ConsoleInputQueue::Clock::now() );
}
} // namespace

// Standard input stays what it was at start-up for the whole run; asked on every keyboard poll.
bool HostStdinIsTerminal()
{
    static const bool terminal = HostStdinIsConsole();
    return terminal;
}

int HostKeyInputFd()
{
    static const bool stdinTerminal = HostStdinIsTerminal();
    return stdinTerminal ? STDIN_FILENO : s_keyFd.load();
}

bool HostKeysFromTerminal() { return HostKeyInputFd() >= 0; }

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

void SetInterruptKeyHandler( ConsoleControlHandler handler ) { s_queue.SetInterruptKeyHandler( handler ); }

bool HostConsoleInputWaiting()
{
    PumpTerminal( 0 );
    return s_queue.Count() > 0;
}

bool HostWaitForConsoleInput( uint32_t timeout_ms )
{
    if ( s_queue.Count() == 0 )
        PumpTerminal( (int) timeout_ms );
    return s_queue.Count() > 0;
}

size_t HostConsoleInputCount()
{
    PumpTerminal( 0 );
    return s_queue.Count();
}

size_t HostPeekConsoleInput( HostKeyEvent * out, size_t max ) { return s_queue.Peek( out, max ); }
size_t HostReadConsoleInput( HostKeyEvent * out, size_t max ) { return s_queue.Read( out, max ); }
void HostFlushConsoleInput() { s_queue.Clear(); }
