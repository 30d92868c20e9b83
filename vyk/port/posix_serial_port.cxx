#include "port/posix_serial_port.hxx"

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

void RestoreTerminalAtExit()
{
    if ( s_restoreFd >= 0 )
        tcsetattr( s_restoreFd, TCSANOW, &s_restoreTermios );
}

} // namespace

struct PosixSerialPort::SavedState
{
    termios attributes{};
    int modemLines = 0;
};

std::string PortDevicePath( int number )
{
    const std::string variable = "VYK_COM" + std::to_string( number );
    if ( const char * value = std::getenv( variable.c_str() ); value && *value )
        return value;
    return "/dev/ttyS" + std::to_string( number - 1 );
}

PosixSerialPort::PosixSerialPort( TickClock & clock ) : clock_( clock ) {}

PosixSerialPort::~PosixSerialPort()
{
    if ( isOpen() )
        close( false );
}

bool PosixSerialPort::open( const std::string & devicePath, std::string & failure )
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
    ownsFd_ = true;
    return true;
}

void PosixSerialPort::adopt( int inFd, int outFd )
{
    inFd_ = inFd;
    outFd_ = outFd;
    ownsFd_ = false;
    std::signal( SIGPIPE, SIG_IGN );
    hungUp_ = false;
    tty_ = isatty( inFd_ ) != 0;
    // The system names the session of a terminal only to the processes it is the controlling
    // terminal of (its /dev/tty would name itself, not the device, to a comparison of devices).
    const auto controlling = []( int fd ) { return isatty( fd ) && tcgetsid( fd ) == getsid( 0 ); };
    controllingTerminal_ = controlling( inFd_ ) || controlling( outFd_ );
    int type = 0;
    socklen_t typeLength = sizeof type;
    socketInput_ = !tty_ && getsockopt( inFd_, SOL_SOCKET, SO_TYPE, &type, &typeLength ) == 0;
    socklen_t length = sizeof socketSendBuffer_;
    if ( tty_ || getsockopt( outFd_, SOL_SOCKET, SO_SNDBUF, &socketSendBuffer_, &length ) != 0 )
        socketSendBuffer_ = 0;
    if ( tty_ )
    {
        saved_ = std::make_unique<SavedState>();
        tcgetattr( inFd_, &saved_->attributes );
        // A pseudo terminal has no modem lines: it then counts as a line with carrier and CTS.
        hasModemLines_ = ioctl( inFd_, TIOCMGET, &saved_->modemLines ) == 0;
        s_restoreFd = inFd_;
        s_restoreTermios = saved_->attributes;
        static const bool s_handlersInstalled = [] {
            std::atexit( RestoreTerminalAtExit );
            for ( int sig : { SIGHUP, SIGINT, SIGTERM, SIGQUIT } )
                std::signal( sig, RestoreTerminalOnSignal );
            return true;
        }();
        (void) s_handlersInstalled;
        termios raw = saved_->attributes;
        cfmakeraw( &raw );
        raw.c_cflag |= CLOCAL | CREAD;
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr( inFd_, TCSANOW, &raw );
    }
}

void PosixSerialPort::close( bool dropDtr )
{
    if ( !isOpen() )
        return;
    if ( tty_ && saved_ )
    {
        tcdrain( outFd_ );
        tcsetattr( inFd_, TCSANOW, &saved_->attributes );
        int lines = saved_->modemLines;
        if ( dropDtr )
            lines &= ~TIOCM_DTR;
        if ( hasModemLines_ )
            ioctl( inFd_, TIOCMSET, &lines );
        s_restoreFd = -1;
    }
    if ( ownsFd_ )
        ::close( inFd_ );
    inFd_ = outFd_ = -1;
    controllingTerminal_ = false;
    saved_.reset();
}

std::uint32_t PosixSerialPort::currentSpeed() const
{
    if ( !tty_ )
        return 0;
    termios t{};
    tcgetattr( inFd_, &t );
    const speed_t code = cfgetospeed( &t );
    for ( const SpeedCode & s : s_speeds )
        if ( s.code == code )
            return s.bps;
    return 0;
}

bool PosixSerialPort::setLine( std::uint32_t bitsPerSecond, bool hardwareFlow )
{
    if ( !tty_ )
        return true;
    termios t{};
    tcgetattr( inFd_, &t );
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
    tcsetattr( inFd_, TCSANOW, &t );
    setModemLine( TIOCM_DTR, true );
    setModemLine( TIOCM_RTS, true );
    return true;
}

void PosixSerialPort::refill()
{
    if ( hungUp_ || inFd_ < 0 )
        return;
    const std::span<std::uint8_t> area = ring_.refillArea();
    ssize_t n = 0;
    if ( socketInput_ )
    {
        // One call instead of a poll and a read: the socket answers at once when it is empty.
        n = ::recv( inFd_, area.data(), area.size(), MSG_DONTWAIT );
        if ( n < 0 && errno == EAGAIN )
            return;
    }
    else
    {
        pollfd p{ inFd_, POLLIN, 0 };
        if ( poll( &p, 1, 0 ) <= 0 )
            return;
        if ( ( p.revents & POLLIN ) == 0 )
        {
            if ( p.revents & ( POLLHUP | POLLERR | POLLNVAL ) )
                hungUp_ = true;
            return;
        }
        n = ::read( inFd_, area.data(), area.size() );
    }
    streaming_ = !tty_ && static_cast<std::size_t>( std::max<ssize_t>( n, 0 ) ) == area.size();
    if ( n > 0 )
        ring_.commit( static_cast<std::size_t>( n ) );
    else if ( n == 0 || ( errno != EINTR && errno != EAGAIN ) )
        hungUp_ = true;
}

std::optional<std::uint8_t> PosixSerialPort::receiveByte()
{
    if ( ring_.empty() )
        refill();
    return ring_.take();
}

std::span<const std::uint8_t> PosixSerialPort::waiting()
{
    if ( ring_.empty() )
        refill();
    return ring_.contiguous();
}

std::optional<std::uint8_t> PosixSerialPort::peekByte()
{
    // The sender peeks every 32 bytes while it sends; asking the system each time would cost
    // more than sending. A byte that arrived less than a millisecond ago is seen at the next peek.
    constexpr auto PeekInterval = std::chrono::milliseconds( 1 );
    if ( ring_.empty() )
    {
        const auto now = std::chrono::steady_clock::now();
        if ( now - lastEmptyPeek_ < PeekInterval )
            return std::nullopt;
        refill();
        if ( ring_.empty() )
            lastEmptyPeek_ = now;
    }
    return ring_.peek();
}

void PosixSerialPort::sendBlock( std::span<const std::uint8_t> bytes )
{
    while ( !bytes.empty() && !hungUp_ && outFd_ >= 0 )
    {
        const ssize_t n = ::write( outFd_, bytes.data(), bytes.size() );
        if ( n > 0 )
        {
            bytes = bytes.subspan( static_cast<std::size_t>( n ) );
            continue;
        }
        if ( n < 0 && ( errno == EINTR || errno == EAGAIN ) )
        {
            pollfd p{ outFd_, POLLOUT, 0 };
            poll( &p, 1, PollOneTickMs );
            continue;
        }
        hungUp_ = true;
    }
}

bool PosixSerialPort::carrier()
{
    if ( !isOpen() )
        return false;
    if ( !tty_ || !hasModemLines_ )
        return !hungUp_ || !ring_.empty();
    int lines = 0;
    ioctl( inFd_, TIOCMGET, &lines );
    return ( lines & TIOCM_CAR ) != 0;
}

bool PosixSerialPort::cts()
{
    if ( !isOpen() )
        return false;
    if ( tty_ && hasModemLines_ )
    {
        int lines = 0;
        ioctl( inFd_, TIOCMGET, &lines );
        return ( lines & TIOCM_CTS ) != 0;
    }
    // A socket reports itself writable only once its buffer is three quarters empty; asking how
    // much is queued lets the sender top it up instead of waking at every read of the peer.
    // (A local socket takes a whole output buffer at once while its queue is below that size.)
    constexpr int RoomForTwoSubpackets = 2 * ( 2 * 8192 + 64 ); // largest, every byte escaped
    if ( int queued = 0; socketSendBuffer_ > 0 && ioctl( outFd_, SIOCOUTQ, &queued ) == 0 )
        return hungUp_ || queued + RoomForTwoSubpackets <= socketSendBuffer_;
    pollfd p{ outFd_, POLLOUT, 0 };
    return hungUp_ || ( poll( &p, 1, 0 ) > 0 && ( p.revents & POLLOUT ) );
}

void PosixSerialPort::setModemLine( int line, bool on )
{
    if ( tty_ && hasModemLines_ )
        ioctl( inFd_, on ? TIOCMBIS : TIOCMBIC, &line );
}

void PosixSerialPort::setDtr( bool on ) { setModemLine( TIOCM_DTR, on ); }
void PosixSerialPort::setRts( bool on ) { setModemLine( TIOCM_RTS, on ); }

void PosixSerialPort::sendBreak()
{
    if ( !tty_ )
        return;
    ioctl( outFd_, TIOCSBRK );
    // About two ticks: the first tick change may come at once.
    clock_.sleepTick();
    clock_.sleepTick();
    ioctl( outFd_, TIOCCBRK );
}

void PosixSerialPort::releaseTimeSlice()
{
    if ( !ring_.empty() || hungUp_ || inFd_ < 0 )
    {
        if ( hungUp_ )
            poll( nullptr, 0, PollOneTickMs );
        return;
    }
    if ( streaming_ )
    {
        // The last read filled the buffer: the other side is streaming. Waiting on the line
        // would wake us for each of its writes (and make each of them pay for the wake-up);
        // a short sleep lets a full buffer's worth gather instead.
        streaming_ = false;
        constexpr timespec StreamingNap{ 0, 200'000 };
        nanosleep( &StreamingNap, nullptr );
        return;
    }
    pollfd p{ inFd_, POLLIN, 0 };
    poll( &p, 1, PollOneTickMs );
}

} // namespace vyk

namespace vyk {

void PosixSerialPort::waitForCts()
{
    // A modem line gives no wake-up for CTS that poll could wait on: look again shortly.
    constexpr int CtsPollMs = 5;
    if ( outFd_ < 0 || hungUp_ || ( tty_ && hasModemLines_ ) )
    {
        poll( nullptr, 0, CtsPollMs );
        return;
    }
    pollfd p{ outFd_, POLLOUT, 0 };
    poll( &p, 1, PollOneTickMs );
}

} // namespace vyk
