#include "host/mox_os.hxx"

#include "host/host_files.hxx"
#include "host/windows/wide_text.hxx"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace
{
bool IsConsole( DWORD which )
{
    DWORD mode;
    return 0 != GetConsoleMode( GetStdHandle( which ), &mode );
}

DWORD Attributes( const std::string & path ) { return GetFileAttributesW( Utf8ToWide( path ).c_str() ); }
} // namespace

std::vector<std::string> HostStartProcess( int argc, char * argv[] )
{
    // The C run time would turn every line feed written to standard output into CR LF.
    _setmode( _fileno( stdout ), _O_BINARY );
    _setmode( _fileno( stderr ), _O_BINARY );

    // argv holds the arguments in the ANSI code page, which cannot spell every file name.
    int count = 0;
    LPWSTR * wide = CommandLineToArgvW( GetCommandLineW(), &count );
    if ( !wide )
        return { argv, argv + argc };
    std::vector<std::string> arguments;
    for ( int i = 0; i < count; i++ )
        arguments.push_back( WideToUtf8( wide[ i ] ) );
    LocalFree( wide );
    if ( !arguments.empty() )
        std::replace( arguments[ 0 ].begin(), arguments[ 0 ].end(), '\\', '/' );
    return arguments;
}

uint64_t HostMillisecondsSinceBoot() { return GetTickCount64(); }

const char * HostSystemName() { return "Windows"; }

bool HostStdinIsConsole() { return IsConsole( STD_INPUT_HANDLE ); }
bool HostStdoutIsConsole() { return IsConsole( STD_OUTPUT_HANDLE ); }

bool HostSetAffinityMask( uint64_t mask ) { return 0 != SetProcessAffinityMask( GetCurrentProcess(), (DWORD_PTR) mask ); }

// Sleep() ends on the system timer's tick, 15.6 ms unless some program raised its rate: too
// coarse for the -s throttle's 1 ms steps. A high-resolution waitable timer (Windows 10 1803
// and later) keeps to the millisecond; older hosts fall back to Sleep().
void HostSleepMilliseconds( unsigned ms )
{
    constexpr DWORD HighResolutionTimer = 0x00000002; // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
    thread_local HANDLE timer = CreateWaitableTimerExW( nullptr, nullptr, HighResolutionTimer, TIMER_ALL_ACCESS );
    LARGE_INTEGER due = {};
    due.QuadPart = -10000LL * ms; // relative, in 100 ns units
    if ( nullptr == timer || !SetWaitableTimer( timer, &due, 0, nullptr, nullptr, FALSE ) )
    {
        Sleep( ms );
        return;
    }
    WaitForSingleObject( timer, INFINITE );
}

std::string HostFullPath( const std::string & path )
{
    if ( path.empty() )
        return "";
    std::wstring wide = Utf8ToWide( path );
    DWORD length = GetFullPathNameW( wide.c_str(), 0, nullptr, nullptr );
    if ( 0 == length )
        return "";
    std::wstring full( length, L'\0' );
    length = GetFullPathNameW( wide.c_str(), length, full.data(), nullptr );
    if ( 0 == length || length >= full.size() )
        return "";
    full.resize( length );
    // In the form the DOS drives keep their folders in (the drive letter in upper case), so that
    // the root and the programs' paths compare equal with those.
    return HostPathForm( WideToUtf8( full ) );
}

bool HostIsFolder( const std::string & path )
{
    DWORD attributes = Attributes( path );
    return INVALID_FILE_ATTRIBUTES != attributes && 0 != ( attributes & FILE_ATTRIBUTE_DIRECTORY );
}

bool HostIsFile( const std::string & path )
{
    DWORD attributes = Attributes( path );
    return INVALID_FILE_ATTRIBUTES != attributes && 0 == ( attributes & FILE_ATTRIBUTE_DIRECTORY );
}

std::string HostDisplayPath( const std::string & path )
{
    std::string shown = path;
    std::replace( shown.begin(), shown.end(), '/', '\\' );
    return shown;
}
