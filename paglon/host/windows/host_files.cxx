/*
 * Provides the file services on the Windows wide-character API: wide() converts UTF-8 names for
 * the system calls, and narrow() turns the command line into UTF-8. SafeOutputFile creates a
 * uniquely named file in the target's folder and enters it in the watch slots; commit() moves it
 * to the final name, otherwise the destructor deletes it. The slots are shared with the console
 * control handler, which deletes what is still listed on an interrupt, provided
 * installInterruptCleanup() has run.
 */
#include "host_files.hxx"

#include <array>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>

#include <windows.h>

// After windows.h, which it builds on.
#include <shellapi.h>

namespace paglon {

namespace {

std::wstring wide( const std::string & text )
{
    // MultiByteToWideChar treats a length of zero as an error.
    if( text.empty() ) return {};
    const int size = MultiByteToWideChar( CP_UTF8, 0, text.data(), static_cast<int>( text.size() ), nullptr, 0 );
    std::wstring result( static_cast<size_t>( size ), L'\0' );
    MultiByteToWideChar( CP_UTF8, 0, text.data(), static_cast<int>( text.size() ), result.data(), size );
    return result;
}

std::string narrow( const wchar_t * text )
{
    // With -1 the size includes the terminating zero: "ab" gives 3, and the resize below drops the
    // last one. Size 1 is an empty text, 0 a failure; both return an empty string.
    const int size = WideCharToMultiByte( CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr );
    if( size <= 1 ) return {};
    std::string result( static_cast<size_t>( size ), '\0' );
    WideCharToMultiByte( CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr );
    result.resize( static_cast<size_t>( size - 1 ) );
    return result;
}

size_t lastSeparator( const std::string & path ) { return path.find_last_of( "/\\" ); }

std::string folderOf( const std::string & path )
{
    const size_t slash = lastSeparator( path );
    if( slash == std::string::npos ) {
        // "C:name" lies in drive C's current folder.
        return path.size() >= 2 && path[1] == ':' ? path.substr( 0, 2 ) : ".";
    }
    // A root keeps its separator: "C:\name" gives "C:\", since "C:" alone would mean the drive's
    // current folder.
    if( slash == 0 || ( slash == 2 && path[1] == ':' ) ) return path.substr( 0, slash + 1 );
    return path.substr( 0, slash );
}

std::string baseNameOf( const std::string & path )
{
    size_t slash = lastSeparator( path );
    // The colon separates in "C:name", in step with folderOf(), which returns "C:" for it.
    if( slash == std::string::npos && path.size() >= 2 && path[1] == ':' ) slash = 1;
    return slash == std::string::npos ? path : path.substr( slash + 1 );
}

std::string joined( const std::string & folder, const std::string & name )
{
    const char last = folder.back();
    // A backslash after "C:" would turn the drive's current folder into its root. The folder must
    // not be empty because of back(); folderOf() returns at least ".".
    return ( last == '/' || last == '\\' || last == ':' ) ? folder + name : folder + "\\" + name;
}

// Created with a unique name in `folder`; returns the name, or "" if the folder takes no files.
std::string createUniqueFile( const std::string & folder, const std::string & stem )
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Time and process id only make clashes between runs unlikely; CREATE_NEW below is what
    // guarantees a new file.
    unsigned long long seed = GetTickCount64() ^ ( static_cast<unsigned long long>( GetCurrentProcessId() ) << 20 );
    for( int attempt = 0; attempt < 100; ++attempt ) {
        std::string suffix;
        for( int i = 0; i < 6; ++i ) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            // The low bits of such a generator repeat after short periods, so higher ones pick the
            // letter.
            suffix += letters[( seed >> 33 ) % 36];
        }
        const std::string name = joined( folder, "." + stem + ".paglon-" + suffix );
        // CREATE_NEW tests and creates in one step, so an existing file is never opened or
        // overwritten. The empty file then holds the name after the handle is closed.
        const HANDLE handle = CreateFileW( wide( name ).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr );
        if( handle != INVALID_HANDLE_VALUE ) {
            CloseHandle( handle );
            return name;
        }
        // Only a name clash is worth another suffix; other errors end the search at once.
        if( GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS ) return {};
    }
    return {};
}

// Paths to remove on Ctrl-C, Ctrl-Break or the console's closing, kept in fixed storage so the
// handler (on its own thread) needs no allocation.
constexpr size_t WatchedSlots = 16;
constexpr size_t WatchedPathChars = 4096;
// Held as wide characters so that the handler can call DeleteFileW without a conversion, which
// would allocate.
std::array<std::array<wchar_t, WatchedPathChars>, WatchedSlots> s_watched{};
volatile LONG s_watchedUsed[WatchedSlots] = {};

BOOL WINAPI removeWatched( DWORD )
{
    for( size_t i = 0; i < WatchedSlots; ++i ) {
        if( s_watchedUsed[i] ) DeleteFileW( s_watched[i].data() );
    }
    // The default handler then ends the process as it would have.
    return FALSE;
}

DWORD attributesOf( const std::string & path ) { return GetFileAttributesW( wide( path ).c_str() ); }

}

bool isExistingFile( const std::string & path )
{
    if( path.empty() ) return false;
    const DWORD attributes = attributesOf( path );
    return attributes != INVALID_FILE_ATTRIBUTES && !( attributes & FILE_ATTRIBUTE_DIRECTORY );
}

bool isUsableOutputName( const std::string & path )
{
    if( path.empty() || path.find_first_of( "*?" ) != std::string::npos || path.back() == '/' || path.back() == '\\' )
        return false;
    const DWORD attributes = attributesOf( path );
    // INVALID_FILE_ATTRIBUTES has all bits set, so without this test a name not yet in use would
    // look like a read-only folder.
    if( attributes != INVALID_FILE_ATTRIBUTES ) {
        if( attributes & ( FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY ) ) return false;
    }
    // Attributes do not tell whether the folder accepts new files, so one is created the way
    // SafeOutputFile does it.
    const std::string probe = createUniqueFile( folderOf( path ), baseNameOf( path ) );
    if( probe.empty() ) return false;
    DeleteFileW( wide( probe ).c_str() );
    return true;
}

bool removeFileIfPresent( const std::string & path )
{
    if( DeleteFileW( wide( path ).c_str() ) ) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

void watchTemporaryFile( const std::string & path )
{
    const std::wstring name = wide( path );
    // Leaves room for the terminating zero. A longer name, or one that finds all 16 slots taken,
    // is not watched, but the destructor of SafeOutputFile still deletes its file.
    if( name.size() >= WatchedPathChars ) return;
    for( size_t i = 0; i < WatchedSlots; ++i ) {
        if( !s_watchedUsed[i] ) {
            std::memcpy( s_watched[i].data(), name.c_str(), ( name.size() + 1 ) * sizeof( wchar_t ) );
            // Set after the copy, because the handler's thread uses the path of a slot as soon as
            // it is marked.
            s_watchedUsed[i] = 1;
            return;
        }
    }
}

void forgetTemporaryFile( const std::string & path )
{
    const std::wstring name = wide( path );
    for( size_t i = 0; i < WatchedSlots; ++i ) {
        if( s_watchedUsed[i] && name == s_watched[i].data() ) s_watchedUsed[i] = 0;
    }
}

void installInterruptCleanup() { SetConsoleCtrlHandler( removeWatched, TRUE ); }

SafeOutputFile::SafeOutputFile( std::string finalPath_ ) : finalPath( std::move( finalPath_ ) )
{
    tempPath = createUniqueFile( folderOf( finalPath ), baseNameOf( finalPath ) );
    if( !tempPath.empty() ) watchTemporaryFile( tempPath );
}

SafeOutputFile::~SafeOutputFile()
{
    // Empty if creation failed or commit() succeeded; there is nothing to delete in either case.
    if( tempPath.empty() ) return;
    DeleteFileW( wide( tempPath ).c_str() );
    forgetTemporaryFile( tempPath );
}

bool SafeOutputFile::commit()
{
    if( tempPath.empty() ) return false;
    // On failure tempPath stays set, so the destructor still deletes the file. A C stream open on
    // the temporary file must be closed first, or Windows refuses the move.
    if( !MoveFileExW( wide( tempPath ).c_str(), wide( finalPath ).c_str(), MOVEFILE_REPLACE_EXISTING ) ) return false;
    forgetTemporaryFile( tempPath );
    tempPath.clear();
    return true;
}

std::FILE * openHostFile( const std::string & path, const char * mode )
{
    return _wfopen( wide( path ).c_str(), wide( mode ).c_str() );
}

std::vector<std::string> hostArguments( int, char ** )
{
    _setmode( _fileno( stdout ), _O_BINARY );
    std::vector<std::string> arguments;
    int count = 0;
    // Parsed anew because the narrow argv is in the ANSI code page, which cannot hold every name.
    // Item 0 is the program name.
    wchar_t ** list = CommandLineToArgvW( GetCommandLineW(), &count );
    if( list == nullptr ) return arguments;
    for( int i = 1; i < count; ++i ) arguments.push_back( narrow( list[i] ) );
    LocalFree( list );
    return arguments;
}

}
