// fault_relay: runs two programs whose standard input and output are joined through this
// relay, and damages what passes: a line with noise, or one that is cut.
//
//   fault_relay [--error-rate N] [--seed N] [--cut-after BYTES] [--buffer-bytes N] [--timeout S]
//               -- A ... -- B ...
//
// --error-rate N: about one byte in N (each direction) meets a fault: a flipped bit, a dropped
// byte, an inserted garbage byte, an inserted XON or XOFF, or a stall of 100 ms.
// --cut-after BYTES: after that many bytes from A to B the line goes dead (both ends closed).
// --bytes-per-second N: a slow line, N bytes a second in each direction.
// --buffer-bytes N: the line holds up to N bytes in flight each way (16384 by default), besides
// what the sockets to the programs hold.
// --terminal a|b: that program runs in a session of its own whose controlling terminal, standard
// input and output are a pseudo terminal (left as a new terminal is, echo and all); the relay
// holds the master. As a terminal program only answers Zmodem once it has seen some, nothing
// reaches that program before it has said something itself.
// Prints "A=<exit code> B=<exit code>" when both have ended (and the bytes that passed each way
// on standard error); kills both after the timeout.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <random>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto StallTime = std::chrono::milliseconds( 100 );

struct Options
{
    unsigned long errorRate = 0;
    unsigned long seed = 1;
    unsigned long long cutAfter = 0;
    unsigned long bytesPerSecond = 0;
    std::size_t bufferBytes = 16384;
    char terminal = 0; // 'a', 'b' or none
    int timeoutSeconds = 60;
    std::vector<std::string> a;
    std::vector<std::string> b;
};

[[noreturn]] void Exec( const std::vector<std::string> & args )
{
    std::vector<char *> argv;
    for ( const std::string & s : args )
        argv.push_back( const_cast<char *>( s.c_str() ) );
    argv.push_back( nullptr );
    execvp( argv[0], argv.data() );
    _exit( 127 );
}

pid_t Start( const std::vector<std::string> & args, int & lineFd )
{
    int fds[2];
    if ( socketpair( AF_UNIX, SOCK_STREAM, 0, fds ) != 0 )
        return -1;
    const pid_t pid = fork();
    if ( pid == 0 )
    {
        dup2( fds[1], STDIN_FILENO );
        dup2( fds[1], STDOUT_FILENO );
        close( fds[0] );
        close( fds[1] );
        Exec( args );
    }
    close( fds[1] );
    lineFd = fds[0];
    return pid;
}

// The program on a pseudo terminal that becomes its controlling terminal. The relay keeps the
// slave open too (`slaveFd`) until the program has ended, so that the master cannot report a
// hang-up before the program has opened its side.
pid_t StartOnTerminal( const std::vector<std::string> & args, int & lineFd, int & slaveFd )
{
    const int master = posix_openpt( O_RDWR | O_NOCTTY | O_CLOEXEC );
    if ( master < 0 || grantpt( master ) != 0 || unlockpt( master ) != 0 )
        return -1;
    slaveFd = open( ptsname( master ), O_RDWR | O_NOCTTY | O_CLOEXEC );
    if ( slaveFd < 0 )
        return -1;
    const pid_t pid = fork();
    if ( pid == 0 )
    {
        close( master );
        if ( setsid() < 0 || ioctl( slaveFd, TIOCSCTTY, 0 ) != 0 )
            _exit( 126 );
        dup2( slaveFd, STDIN_FILENO );
        dup2( slaveFd, STDOUT_FILENO );
        close( slaveFd );
        Exec( args );
    }
    lineFd = master;
    return pid;
}

class Noise
{
public:
    Noise( unsigned long rate, unsigned long seed ) : rate_( rate ), random_( seed ) {}

    // The bytes that arrive for `in`. A stall stops the whole line for a moment.
    std::string pass( const char * in, std::size_t n )
    {
        std::string out;
        for ( std::size_t i = 0; i < n; ++i )
        {
            char c = in[i];
            if ( rate_ == 0 || random_() % rate_ != 0 )
            {
                out += c;
                continue;
            }
            switch ( random_() % 5 )
            {
            case 0:
                out += static_cast<char>( c ^ ( 1 << ( random_() % 8 ) ) );
                break;
            case 1:
                break;
            case 2:
                out += c;
                out += static_cast<char>( random_() % 256 );
                break;
            case 3:
                out += c;
                out += random_() % 2 ? '\x11' : '\x13';
                break;
            default:
                ++stalls_;
                std::this_thread::sleep_for( StallTime );
                out += c;
                break;
            }
        }
        return out;
    }

    unsigned long stalls() const { return stalls_; }

private:
    unsigned long stalls_ = 0;
    unsigned long rate_;
    std::mt19937 random_;
};

// The bytes on their way in one direction: read from one program, damaged, and held until the
// other program takes them. A deep queue lets a sender run far ahead of its receiver, as on a
// TCP link or a modem with a large buffer.
class Direction
{
public:
    Direction( int from, int to, Noise noise ) : from_( from ), to_( to ), noise_( std::move( noise ) ) {}

    bool wantsInput( std::size_t depth ) const { return queued() < depth; }
    bool hasOutput() const { return queued() > 0; }
    std::size_t queued() const { return bytes_.size() - head_; }
    int from() const { return from_; }
    int to() const { return to_; }

    void take( const char * in, std::size_t n )
    {
        bytes_ += noise_.pass( in, n );
        taken_ += n;
    }
    unsigned long long taken() const { return taken_; }
    unsigned long stalls() const { return noise_.stalls(); }

    void discard()
    {
        bytes_.clear();
        head_ = 0;
    }

    // False when the other program is gone.
    bool give()
    {
        const ssize_t n = write( to_, bytes_.data() + head_, queued() );
        if ( n < 0 )
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        head_ += static_cast<std::size_t>( n );
        // Dropping the delivered front now and then keeps the copies short.
        if ( head_ == bytes_.size() || head_ > ( 1u << 20 ) )
        {
            bytes_.erase( 0, head_ );
            head_ = 0;
        }
        return true;
    }

private:
    int from_;
    int to_;
    Noise noise_;
    std::string bytes_;
    std::size_t head_ = 0;
    unsigned long long taken_ = 0;
};

int ExitCodeOf( int status ) { return WIFEXITED( status ) ? WEXITSTATUS( status ) : 128 + WTERMSIG( status ); }

} // namespace

int main( int argc, char ** argv )
{
    std::signal( SIGPIPE, SIG_IGN );
    Options o;
    int i = 1;
    for ( ; i < argc && std::strcmp( argv[i], "--" ) != 0; ++i )
    {
        const std::string arg = argv[i];
        if ( i + 1 >= argc )
            break;
        if ( arg == "--error-rate" )
            o.errorRate = std::strtoul( argv[++i], nullptr, 10 );
        else if ( arg == "--seed" )
            o.seed = std::strtoul( argv[++i], nullptr, 10 );
        else if ( arg == "--cut-after" )
            o.cutAfter = std::strtoull( argv[++i], nullptr, 10 );
        else if ( arg == "--bytes-per-second" )
            o.bytesPerSecond = std::strtoul( argv[++i], nullptr, 10 );
        else if ( arg == "--buffer-bytes" )
            o.bufferBytes = std::max<std::size_t>( 1, std::strtoull( argv[++i], nullptr, 10 ) );
        else if ( arg == "--timeout" )
            o.timeoutSeconds = std::atoi( argv[++i] );
        else if ( arg == "--terminal" )
            o.terminal = argv[++i][0];
    }
    for ( ++i; i < argc && std::strcmp( argv[i], "--" ) != 0; ++i )
        o.a.push_back( argv[i] );
    for ( ++i; i < argc; ++i )
        o.b.push_back( argv[i] );
    if ( o.a.empty() || o.b.empty() )
    {
        std::fprintf( stderr, "usage: fault_relay [options] -- A ... -- B ...\n" );
        return 2;
    }

    int fdA = -1;
    int fdB = -1;
    int slaveA = -1;
    int slaveB = -1;
    const pid_t pidA = o.terminal == 'a' ? StartOnTerminal( o.a, fdA, slaveA ) : Start( o.a, fdA );
    const pid_t pidB = o.terminal == 'b' ? StartOnTerminal( o.b, fdB, slaveB ) : Start( o.b, fdB );
    if ( pidA < 0 || pidB < 0 )
    {
        std::fprintf( stderr, "fault_relay: cannot start the programs\n" );
        return 2;
    }
    for ( int fd : { fdA, fdB } )
        fcntl( fd, F_SETFL, fcntl( fd, F_GETFL ) | O_NONBLOCK );
    Direction toB( fdA, fdB, Noise( o.errorRate, o.seed ) );
    Direction toA( fdB, fdA, Noise( o.errorRate, o.seed * 7919 + 1 ) );
    Direction * const directions[2] = { &toB, &toA };
    // The direction towards the program on the terminal waits for the first bytes from it.
    const auto held = [&]( const Direction * d ) {
        return ( o.terminal == 'a' && d == &toA && toB.taken() == 0 ) || ( o.terminal == 'b' && d == &toB && toA.taken() == 0 );
    };
    unsigned long long sentToB = 0;
    const auto deadline = Clock::now() + std::chrono::seconds( o.timeoutSeconds );
    // Once the line is cut or a program has gone, what is still queued gets this long to arrive.
    std::optional<Clock::time_point> closing;
    int statusA = -1;
    int statusB = -1;
    bool open = true;
    while ( statusA < 0 || statusB < 0 )
    {
        const auto now = Clock::now();
        if ( now > deadline )
        {
            kill( pidA, SIGKILL );
            kill( pidB, SIGKILL );
        }
        // A hang-up of a terminal ends its session: the program on it gets its time to finish.
        const bool terminalInUse = ( o.terminal == 'a' && statusA < 0 ) || ( o.terminal == 'b' && statusB < 0 );
        if ( open && closing && ( now > *closing || ( !toB.hasOutput() && !toA.hasOutput() && !terminalInUse ) ) )
        {
            close( fdA );
            close( fdB );
            open = false;
        }
        // Short idle waits: the relay's end is part of the times that bench/ measures.
        if ( !open )
        {
            std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
        }
        else
        {
            pollfd p[2] = { { fdA, 0, 0 }, { fdB, 0, 0 } };
            for ( Direction * d : directions )
            {
                pollfd & in = p[d->from() == fdA ? 0 : 1];
                pollfd & out = p[d->to() == fdA ? 0 : 1];
                if ( !closing && d->wantsInput( o.bufferBytes ) )
                    in.events |= POLLIN;
                if ( d->hasOutput() && !held( d ) )
                    out.events |= POLLOUT;
            }
            poll( p, 2, 5 );
            char buffer[16384];
            const std::size_t chunk = o.bytesPerSecond ? std::min<std::size_t>( sizeof buffer, o.bytesPerSecond / 50 + 1 )
                                                       : sizeof buffer;
            for ( Direction * d : directions )
            {
                const pollfd & out = p[d->to() == fdA ? 0 : 1];
                if ( ( out.revents & ( POLLOUT | POLLERR | POLLHUP ) ) && d->hasOutput() && !held( d ) && !d->give() )
                {
                    d->discard();
                    if ( !closing )
                        closing = now + std::chrono::seconds( 2 );
                }
            }
            for ( Direction * d : directions )
            {
                const pollfd & in = p[d->from() == fdA ? 0 : 1];
                if ( closing || !( in.revents & ( POLLIN | POLLHUP | POLLERR ) ) )
                    continue;
                const std::size_t room = o.bufferBytes - std::min( o.bufferBytes, d->queued() );
                const ssize_t n = read( d->from(), buffer, std::max<std::size_t>( 1, std::min( chunk, room ) ) );
                if ( n < 0 && ( errno == EAGAIN || errno == EINTR ) )
                    continue;
                if ( n <= 0 )
                {
                    closing = now + std::chrono::seconds( 2 );
                    continue;
                }
                std::size_t count = static_cast<std::size_t>( n );
                const bool forB = d == &toB;
                if ( forB && o.cutAfter > 0 && sentToB + count >= o.cutAfter )
                {
                    // The line goes dead: what was on its way is lost.
                    count = static_cast<std::size_t>( o.cutAfter - sentToB );
                    closing = now;
                }
                if ( forB )
                    sentToB += count;
                d->take( buffer, count );
                if ( o.bytesPerSecond )
                    std::this_thread::sleep_for( std::chrono::microseconds( 1000000ull * count / o.bytesPerSecond ) );
            }
        }
        int s = 0;
        if ( statusA < 0 && waitpid( pidA, &s, WNOHANG ) == pidA )
            statusA = ExitCodeOf( s );
        if ( statusB < 0 && waitpid( pidB, &s, WNOHANG ) == pidB )
            statusB = ExitCodeOf( s );
        // A program on a terminal has gone: its master now reads the rest, then a hang-up.
        for ( auto [status, slave] : { std::pair{ statusA, &slaveA }, std::pair{ statusB, &slaveB } } )
            if ( status >= 0 && *slave >= 0 )
            {
                close( *slave );
                *slave = -1;
            }
    }
    if ( open )
    {
        close( fdA );
        close( fdB );
    }
    std::fprintf( stderr, "relay: %llu bytes A to B, %llu bytes B to A, %lu stalls\n", toB.taken(), toA.taken(),
                  toB.stalls() + toA.stalls() );
    std::printf( "A=%d B=%d\n", statusA, statusB );
    return 0;
}
