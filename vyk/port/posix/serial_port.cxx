#include "port/serial_port.hxx"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace vyk {

namespace {

constexpr int PollOneTickMs = 55;

struct SpeedCode
{
    std::uint32_t bps;
    speed_t code;
};

constexpr SpeedCode s_speeds[] = {
    { 300, B300 },   { 600, B600 },     { 1200, B1200 },   { 1800, B1800 },   { 2400, B2400 },     { 4800, B4800 },
    { 9600, B9600 }, { 19200, B19200 }, { 38400, B38400 }, { 57600, B57600 }, { 115200, B115200 },
};

// The terminal state to put back if the program is ended by a signal while a tty is raw.
int s_restoreFd = -1;
termios s_restoreTermios{};

void RestoreTerminalOnSignal( int signal )
{
    if ( s_restoreFd >= 0 )
        tcsetattr( s_restoreFd, TCSANOW, &s_restoreTermios );
    std::signal( signal, SIG_DFL );
    std::raise( signal );
}

void SetModemLine( int fd, int line, bool on ) { ioctl( fd, on ? TIOCMBIS : TIOCMBIC, &line ); }

void RestoreTerminalAtExit()
{
    if ( s_restoreFd >= 0 )
        tcsetattr( s_restoreFd, TCSANOW, &s_restoreTermios );
}

} // namespace

struct SerialPort::Host
{
    int inFd = -1;
    int outFd = -1;
    bool ownsFd = false;
    bool tty = false;
    bool socketInput = false;
    bool streaming = false;   // the last read filled the whole buffer
    int socketSendBuffer = 0; // bytes; 0 when the output is not a socket
    // The line state to put back (a tty only).
    termios attributes{};
    int modemLines = 0;
};

std::string DefaultPortDevice( int number ) { return "/dev/ttyS" + std::to_string( number - 1 ); }

SerialPort::SerialPort( TickClock & clock ) : clock_( clock ), host_( std::make_unique<Host>() ) {}

SerialPort::~SerialPort()
{
    if ( isOpen() )
        close( false );
}

bool SerialPort::open( const std::string & devicePath, std::string & failure )
{
    if ( devicePath == "-" )
    {
        adopt( STDIN_FILENO, STDOUT_FILENO );
        return true;
    }
    // Non-blocking only for the open itself, so that a modem line without carrier does not
    // hold it up.
    const int fd = ::open( devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC );
    if ( fd < 0 )
    {
        failure = devicePath + ": " + std::strerror( errno );
        return false;
    }
    fcntl( fd, F_SETFL, fcntl( fd, F_GETFL ) & ~O_NONBLOCK );
    adopt( fd, fd );
    host_->ownsFd = true;
    return true;
}

void SerialPort::adopt( HostStream in, HostStream out )
{
    host_->inFd = static_cast<int>( in );
    host_->outFd = static_cast<int>( out );
    host_->ownsFd = false;
    open_ = true;
    hasModemLines_ = false;
    std::signal( SIGPIPE, SIG_IGN );
    hungUp_ = false;
    host_->tty = isatty( host_->inFd ) != 0;
    // The system names the session of a terminal only to the processes it is the controlling
    // terminal of (its /dev/tty would name itself, not the device, to a comparison of devices).
    const auto controlling = []( int fd ) { return isatty( fd ) && tcgetsid( fd ) == getsid( 0 ); };
    controllingTerminal_ = controlling( host_->inFd ) || controlling( host_->outFd );
    int type = 0;
    socklen_t typeLength = sizeof type;
    host_->socketInput = !host_->tty && getsockopt( host_->inFd, SOL_SOCKET, SO_TYPE, &type, &typeLength ) == 0;
    socklen_t length = sizeof host_->socketSendBuffer;
    if ( host_->tty || getsockopt( host_->outFd, SOL_SOCKET, SO_SNDBUF, &host_->socketSendBuffer, &length ) != 0 )
        host_->socketSendBuffer = 0;
    if ( host_->tty )
    {
        tcgetattr( host_->inFd, &host_->attributes );
        // A pseudo terminal has no modem lines: it then counts as a line with carrier and CTS.
        hasModemLines_ = ioctl( host_->inFd, TIOCMGET, &host_->modemLines ) == 0;
        s_restoreFd = host_->inFd;
        s_restoreTermios = host_->attributes;
        static const bool s_handlersInstalled = [] {
            std::atexit( RestoreTerminalAtExit );
            for ( int sig : { SIGHUP, SIGINT, SIGTERM, SIGQUIT } )
                std::signal( sig, RestoreTerminalOnSignal );
            return true;
        }();
        (void) s_handlersInstalled;
        termios raw = host_->attributes;
        cfmakeraw( &raw );
        raw.c_cflag |= CLOCAL | CREAD;
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr( host_->inFd, TCSANOW, &raw );
    }
}

void SerialPort::close( bool dropDtr )
{
    if ( !isOpen() )
        return;
    if ( host_->tty )
    {
        tcdrain( host_->outFd );
        tcsetattr( host_->inFd, TCSANOW, &host_->attributes );
        int lines = host_->modemLines;
        if ( dropDtr )
            lines &= ~TIOCM_DTR;
        if ( hasModemLines_ )
            ioctl( host_->inFd, TIOCMSET, &lines );
        s_restoreFd = -1;
    }
    if ( host_->ownsFd )
        ::close( host_->inFd );
    host_->inFd = host_->outFd = -1;
    host_->tty = false;
    open_ = false;
    controllingTerminal_ = false;
}

std::uint32_t SerialPort::currentSpeed() const
{
    if ( !host_->tty )
        return 0;
    termios t{};
    tcgetattr( host_->inFd, &t );
    const speed_t code = cfgetospeed( &t );
    for ( const SpeedCode & s : s_speeds )
        if ( s.code == code )
            return s.bps;
    return 0;
}

bool SerialPort::setLine( std::uint32_t bitsPerSecond, bool hardwareFlow )
{
    if ( !host_->tty )
        return true;
    termios t{};
    tcgetattr( host_->inFd, &t );
    if ( bitsPerSecond != 0 )
    {
        const SpeedCode * found = nullptr;
        for ( const SpeedCode & s : s_speeds )
            if ( s.bps == bitsPerSecond )
                found = &s;
        if ( !found )
            return false;
        cfsetispeed( &t, found->code );
        cfsetospeed( &t, found->code );
    }
    t.c_cflag &= ~( CSIZE | PARENB | CSTOPB | CRTSCTS );
    t.c_cflag |= CS8;
    if ( hardwareFlow )
        t.c_cflag |= CRTSCTS;
    tcsetattr( host_->inFd, TCSANOW, &t );
    setDtr( true );
    setRts( true );
    return true;
}

void SerialPort::refill()
{
    if ( hungUp_ || host_->inFd < 0 )
        return;
    const std::span<std::uint8_t> area = ring_.refillArea();
    ssize_t n = 0;
    if ( host_->socketInput )
    {
        // One call instead of a poll and a read: the socket answers at once when it is empty.
        n = ::recv( host_->inFd, area.data(), area.size(), MSG_DONTWAIT );
        if ( n < 0 && errno == EAGAIN )
            return;
    }
    else
    {
        pollfd p{ host_->inFd, POLLIN, 0 };
        if ( poll( &p, 1, 0 ) <= 0 )
            return;
        if ( ( p.revents & POLLIN ) == 0 )
        {
            if ( p.revents & ( POLLHUP | POLLERR | POLLNVAL ) )
                hungUp_ = true;
            return;
        }
        n = ::read( host_->inFd, area.data(), area.size() );
    }
    host_->streaming = !host_->tty && static_cast<std::size_t>( std::max<ssize_t>( n, 0 ) ) == area.size();
    if ( n > 0 )
        ring_.commit( static_cast<std::size_t>( n ) );
    else if ( n == 0 || ( errno != EINTR && errno != EAGAIN ) )
        hungUp_ = true;
}

void SerialPort::sendBlock( std::span<const std::uint8_t> bytes )
{
    while ( !bytes.empty() && !hungUp_ && host_->outFd >= 0 )
    {
        const ssize_t n = ::write( host_->outFd, bytes.data(), bytes.size() );
        if ( n > 0 )
        {
            bytes = bytes.subspan( static_cast<std::size_t>( n ) );
            continue;
        }
        if ( n < 0 && ( errno == EINTR || errno == EAGAIN ) )
        {
            pollfd p{ host_->outFd, POLLOUT, 0 };
            poll( &p, 1, PollOneTickMs );
            continue;
        }
        hungUp_ = true;
    }
}

bool SerialPort::carrier()
{
    if ( !isOpen() )
        return false;
    if ( !hasModemLines_ )
        return !hungUp_ || !ring_.empty();
    int lines = 0;
    ioctl( host_->inFd, TIOCMGET, &lines );
    return ( lines & TIOCM_CAR ) != 0;
}

bool SerialPort::cts()
{
    if ( !isOpen() )
        return false;
    if ( hasModemLines_ )
    {
        int lines = 0;
        ioctl( host_->inFd, TIOCMGET, &lines );
        return ( lines & TIOCM_CTS ) != 0;
    }
    // A socket reports itself writable only once its buffer is three quarters empty; asking how
    // much is queued lets the sender top it up instead of waking at every read of the peer.
    // (A local socket takes a whole output buffer at once while its queue is below that size.)
    constexpr int RoomForTwoSubpackets = 2 * ( 2 * 8192 + 64 ); // largest, every byte escaped
    if ( int queued = 0; host_->socketSendBuffer > 0 && ioctl( host_->outFd, SIOCOUTQ, &queued ) == 0 )
        return hungUp_ || queued + RoomForTwoSubpackets <= host_->socketSendBuffer;
    pollfd p{ host_->outFd, POLLOUT, 0 };
    return hungUp_ || ( poll( &p, 1, 0 ) > 0 && ( p.revents & POLLOUT ) );
}

void SerialPort::setDtr( bool on )
{
    if ( hasModemLines_ )
        SetModemLine( host_->inFd, TIOCM_DTR, on );
}

void SerialPort::setRts( bool on )
{
    if ( hasModemLines_ )
        SetModemLine( host_->inFd, TIOCM_RTS, on );
}

void SerialPort::sendBreak()
{
    if ( !host_->tty )
        return;
    ioctl( host_->outFd, TIOCSBRK );
    // About two ticks: the first tick change may come at once.
    clock_.sleepTick();
    clock_.sleepTick();
    ioctl( host_->outFd, TIOCCBRK );
}

void SerialPort::releaseTimeSlice()
{
    if ( !ring_.empty() || hungUp_ || host_->inFd < 0 )
    {
        if ( hungUp_ )
            poll( nullptr, 0, PollOneTickMs );
        return;
    }
    if ( host_->streaming )
    {
        // The last read filled the buffer: the other side is streaming. Waiting on the line
        // would wake us for each of its writes (and make each of them pay for the wake-up);
        // a short sleep lets a full buffer's worth gather instead.
        host_->streaming = false;
        constexpr timespec StreamingNap{ 0, 200'000 };
        nanosleep( &StreamingNap, nullptr );
        return;
    }
    pollfd p{ host_->inFd, POLLIN, 0 };
    poll( &p, 1, PollOneTickMs );
}

void SerialPort::waitForCts()
{
    // A modem line gives no wake-up for CTS that poll could wait on: look again shortly.
    constexpr int CtsPollMs = 5;
    if ( host_->outFd < 0 || hungUp_ || hasModemLines_ )
    {
        poll( nullptr, 0, CtsPollMs );
        return;
    }
    pollfd p{ host_->outFd, POLLOUT, 0 };
    poll( &p, 1, PollOneTickMs );
}

} // namespace vyk
