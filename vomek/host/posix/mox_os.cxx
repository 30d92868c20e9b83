/*
 * Supplies process, clock, console and path helpers as thin wrappers over POSIX calls and
 * std::filesystem. Paths pass through without conversion, as the host already separates them with
 * '/'.
 */
#include "host/mox_os.hxx"

#include <cerrno>
#include <filesystem>
#include <sched.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::vector<std::string> HostStartProcess( int argc, char * argv[] ) { return { argv, argv + argc }; }

uint64_t HostMillisecondsSinceBoot()
{
    timespec ts {};
    clock_gettime( CLOCK_BOOTTIME, &ts );
    return (uint64_t) ts.tv_sec * 1000 + (uint64_t) ts.tv_nsec / 1000000;
}

const char * HostSystemName()
{
    static utsname host {};
    // The static buffer stays empty until uname succeeds, so later calls reuse the first answer.
    if ( 0 == host.sysname[ 0 ] && 0 != uname( &host ) )
        return "unknown";
    return host.sysname;
}

bool HostStdinIsConsole() { return isatty( STDIN_FILENO ); }
bool HostStdoutIsConsole() { return isatty( STDOUT_FILENO ); }

bool HostSetAffinityMask( uint64_t mask )
{
    cpu_set_t set;
    CPU_ZERO( &set );
    // Bit n selects CPU n, so mask 5 means CPUs 0 and 2.
    for ( unsigned bit = 0; bit < 64 && bit < CPU_SETSIZE; bit++ )
        if ( mask & ( 1ull << bit ) )
            CPU_SET( bit, &set );
    return 0 == sched_setaffinity( 0, sizeof set, &set );
}

void HostSleepMilliseconds( unsigned ms )
{
    timespec ts { (time_t) ( ms / 1000 ), (long) ( ms % 1000 ) * 1000000L };
    // An interrupted nanosleep stores the time left in ts, so the loop sleeps only the remainder.
    while ( -1 == nanosleep( &ts, &ts ) && EINTR == errno )
        continue;
}

std::string HostFullPath( const std::string & path )
{
    if ( path.empty() )
        return "";
    std::error_code ec;
    fs::path full = fs::absolute( path, ec );
    if ( ec )
        return "";
    // Works on the text alone, so the path need not exist and links are not resolved.
    return full.lexically_normal().string();
}

bool HostIsFolder( const std::string & path )
{
    std::error_code ec;
    return fs::is_directory( path, ec );
}

bool HostIsFile( const std::string & path )
{
    std::error_code ec;
    return fs::is_regular_file( path, ec );
}

std::string HostDisplayPath( const std::string & path ) { return path; }
