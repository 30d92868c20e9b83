#include "host_files.hxx"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace paglon {

namespace {

std::string folderOf( const std::string & path )
{
    const size_t slash = path.rfind( '/' );
    if( slash == std::string::npos ) return ".";
    return slash == 0 ? "/" : path.substr( 0, slash );
}

std::string baseNameOf( const std::string & path )
{
    const size_t slash = path.rfind( '/' );
    return slash == std::string::npos ? path : path.substr( slash + 1 );
}

// Created with a unique name in `folder`; returns the name, or "" if the folder takes no files.
std::string createUniqueFile( const std::string & folder, const std::string & stem )
{
    std::string pattern = folder + "/." + stem + ".paglon-XXXXXX";
    const int fd = mkstemp( pattern.data() );
    if( fd < 0 ) return {};
    close( fd );
    return pattern;
}

// Paths to remove on SIGINT, SIGTERM or SIGHUP, kept in fixed storage so the handler needs no
// allocation.
constexpr size_t WatchedSlots = 16;
constexpr size_t WatchedPathBytes = 4096;
std::array<std::array<char, WatchedPathBytes>, WatchedSlots> s_watched{};
volatile std::sig_atomic_t s_watchedUsed[WatchedSlots] = {};

extern "C" void removeWatchedAndExit( int signalNumber )
{
    for( size_t i = 0; i < WatchedSlots; ++i ) {
        if( s_watchedUsed[i] ) unlink( s_watched[i].data() );
    }
    std::signal( signalNumber, SIG_DFL );
    std::raise( signalNumber );
}

}

bool isExistingFile( const std::string & path )
{
    struct stat info = {};
    return !path.empty() && stat( path.c_str(), &info ) == 0 && !S_ISDIR( info.st_mode );
}

bool isUsableOutputName( const std::string & path )
{
    if( path.empty() || path.find_first_of( "*?" ) != std::string::npos || path.back() == '/' ) return false;
    struct stat info = {};
    if( stat( path.c_str(), &info ) == 0 ) {
        if( S_ISDIR( info.st_mode ) || access( path.c_str(), W_OK ) != 0 ) return false;
    }
    const std::string probe = createUniqueFile( folderOf( path ), baseNameOf( path ) );
    if( probe.empty() ) return false;
    unlink( probe.c_str() );
    return true;
}

bool removeFileIfPresent( const std::string & path ) { return unlink( path.c_str() ) == 0 || errno == ENOENT; }

void watchTemporaryFile( const std::string & path )
{
    if( path.size() >= WatchedPathBytes ) return;
    for( size_t i = 0; i < WatchedSlots; ++i ) {
        if( !s_watchedUsed[i] ) {
            std::memcpy( s_watched[i].data(), path.c_str(), path.size() + 1 );
            s_watchedUsed[i] = 1;
            return;
        }
    }
}

void forgetTemporaryFile( const std::string & path )
{
    for( size_t i = 0; i < WatchedSlots; ++i ) {
        if( s_watchedUsed[i] && path == s_watched[i].data() ) s_watchedUsed[i] = 0;
    }
}

void installInterruptCleanup()
{
    for( const int signalNumber : { SIGINT, SIGTERM, SIGHUP } ) std::signal( signalNumber, removeWatchedAndExit );
    // A closed message pipe or a file size limit become ordinary write errors: the messages
    // are lost or the run reports the file, but no temporary file is left behind.
    std::signal( SIGPIPE, SIG_IGN );
    std::signal( SIGXFSZ, SIG_IGN );
}

SafeOutputFile::SafeOutputFile( std::string finalPath_ ) : finalPath( std::move( finalPath_ ) )
{
    tempPath = createUniqueFile( folderOf( finalPath ), baseNameOf( finalPath ) );
    if( !tempPath.empty() ) watchTemporaryFile( tempPath );
}

SafeOutputFile::~SafeOutputFile()
{
    if( tempPath.empty() ) return;
    unlink( tempPath.c_str() );
    forgetTemporaryFile( tempPath );
}

bool SafeOutputFile::commit()
{
    if( tempPath.empty() ) return false;
    // The new file gets the old one's permissions, or the usual ones for a new file.
    struct stat info = {};
    mode_t mode = 0;
    if( stat( finalPath.c_str(), &info ) == 0 ) {
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = umask( 0 );
        umask( mask );
        mode = 0666 & ~mask;
    }
    chmod( tempPath.c_str(), mode );
    if( rename( tempPath.c_str(), finalPath.c_str() ) != 0 ) return false;
    forgetTemporaryFile( tempPath );
    tempPath.clear();
    return true;
}

std::FILE * openHostFile( const std::string & path, const char * mode ) { return std::fopen( path.c_str(), mode ); }

std::vector<std::string> hostArguments( int argc, char ** argv )
{
    return std::vector<std::string>( argv + 1, argv + argc );
}

}
