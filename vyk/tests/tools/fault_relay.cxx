// fault_relay: runs two programs whose standard input and output are joined through this
// relay, and damages what passes: a line with noise, or one that is cut.
//
//   fault_relay [--error-rate N] [--seed N] [--cut-after BYTES] [--timeout S] -- A ... -- B ...
//
// --error-rate N: about one byte in N (each direction) meets a fault: a flipped bit, a dropped
// byte, an inserted garbage byte, an inserted XON or XOFF, or a stall of 100 ms.
// --cut-after BYTES: after that many bytes from A to B the line goes dead (both ends closed).
// --bytes-per-second N: a slow line, N bytes a second in each direction.
// Prints "A=<exit code> B=<exit code>" when both have ended; kills both after the timeout.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Options
{
    unsigned long errorRate = 0;
    unsigned long seed = 1;
    unsigned long long cutAfter = 0;
    unsigned long bytesPerSecond = 0;
    int timeoutSeconds = 60;
    std::vector<std::string> a;
    std::vector<std::string> b;
};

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
        std::vector<char *> argv;
        for ( const std::string & s : args )
            argv.push_back( const_cast<char *>( s.c_str() ) );
        argv.push_back( nullptr );
        execvp( argv[0], argv.data() );
        _exit( 127 );
    }
    close( fds[1] );
    lineFd = fds[0];
    return pid;
}

class Noise
{
public:
    Noise( unsigned long rate, unsigned long seed ) : rate_( rate ), random_( seed ) {}

    // The bytes that arrive for `in`.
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
            case 0: out += static_cast<char>( c ^ ( 1 << ( random_() % 8 ) ) ); break;
            case 1: break;
            case 2:
                out += c;
                out += static_cast<char>( random_() % 256 );
                break;
            case 3:
                out += c;
                out += random_() % 2 ? '\x11' : '\x13';
                break;
            default:
                std::this_thread::sleep_for( std::chrono::milliseconds( 100 ) );
                out += c;
                break;
            }
        }
        return out;
    }

private:
    unsigned long rate_;
    std::mt19937 random_;
};

bool WriteAll( int fd, const std::string & bytes )
{
    std::size_t done = 0;
    while ( done < bytes.size() )
    {
        const ssize_t n = write( fd, bytes.data() + done, bytes.size() - done );
        if ( n <= 0 )
            return false;
        done += static_cast<std::size_t>( n );
    }
    return true;
}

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
        else if ( arg == "--timeout" )
            o.timeoutSeconds = std::atoi( argv[++i] );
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
    const pid_t pidA = Start( o.a, fdA );
    const pid_t pidB = Start( o.b, fdB );
    Noise toB( o.errorRate, o.seed );
    Noise toA( o.errorRate, o.seed * 7919 + 1 );
    unsigned long long sentToB = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds( o.timeoutSeconds );
    int statusA = -1;
    int statusB = -1;
    bool open = true;
    while ( statusA < 0 || statusB < 0 )
    {
        if ( std::chrono::steady_clock::now() > deadline )
        {
            kill( pidA, SIGKILL );
            kill( pidB, SIGKILL );
        }
        if ( open )
        {
            pollfd p[2] = { { fdA, POLLIN, 0 }, { fdB, POLLIN, 0 } };
            poll( p, 2, 20 );
            char buffer[16384];
            const std::size_t chunk = o.bytesPerSecond ? std::min<std::size_t>( sizeof buffer, o.bytesPerSecond / 50 + 1 ) : sizeof buffer;
            for ( int k = 0; k < 2 && open; ++k )
            {
                if ( !( p[k].revents & ( POLLIN | POLLHUP | POLLERR ) ) )
                    continue;
                const ssize_t n = read( p[k].fd, buffer, chunk );
                if ( n <= 0 )
                {
                    open = false;
                    break;
                }
                std::size_t count = static_cast<std::size_t>( n );
                if ( k == 0 && o.cutAfter > 0 && sentToB + count >= o.cutAfter )
                {
                    count = static_cast<std::size_t>( o.cutAfter - sentToB );
                    open = false;
                }
                if ( k == 0 )
                    sentToB += count;
                const std::string out = k == 0 ? toB.pass( buffer, count ) : toA.pass( buffer, count );
                if ( !WriteAll( k == 0 ? fdB : fdA, out ) )
                    open = false;
                if ( o.bytesPerSecond )
                    std::this_thread::sleep_for( std::chrono::microseconds( 1000000ull * count / o.bytesPerSecond ) );
            }
            if ( !open )
            {
                close( fdA );
                close( fdB );
            }
        }
        else
            std::this_thread::sleep_for( std::chrono::milliseconds( 20 ) );
        int s = 0;
        if ( statusA < 0 && waitpid( pidA, &s, WNOHANG ) == pidA )
            statusA = ExitCodeOf( s );
        if ( statusB < 0 && waitpid( pidB, &s, WNOHANG ) == pidB )
            statusB = ExitCodeOf( s );
    }
    if ( open )
    {
        close( fdA );
        close( fdB );
    }
    std::printf( "A=%d B=%d\n", statusA, statusB );
    return 0;
}
