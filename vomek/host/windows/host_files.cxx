#include "host/host_files.hxx"

#include "host/windows/wide_text.hxx"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <vector>
#include <windows.h>

namespace
{
constexpr int64_t TicksPerSecond = 10000000; // FILETIME counts 100 ns since 1601
constexpr int64_t EpochTicks = 116444736000000000LL;
// The longest timer tick Windows runs with: a change may be stamped with the time of the last one.
constexpr int64_t LongestTimerTickTicks = 16 * 10000;
// The code page of the names DOS programs write.
constexpr UINT DosCodePage = 437;
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD SettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
    FILE_ATTRIBUTE_ARCHIVE;
// What SetFileAttributesW takes besides those, kept as they are.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;

// The errno values the DOS layer turns into its error codes.
int ErrnoOf( DWORD error )
{
    switch ( error )
    {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_NO_UNICODE_TRANSLATION: return ENOENT;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_CURRENT_DIRECTORY:
        case ERROR_BUSY: return EBUSY;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        default: return EIO;
    }
}

int LastErrno() { return ErrnoOf( GetLastError() ); }

// The form the wide APIs take a path in. An absolute path goes in the \\?\ form, in which the
// host takes every name as it is: trailing dots and spaces, device names and long paths alike,
// so that no name a DOS program made up can turn into another (".. " into ".."). That form
// takes "." and ".." as they are too, so they are taken out here, never above the drive or the
// share.
bool ApiPath( const std::string & path, std::wstring & api )
{
    std::string native = path;
    for ( char & c : native )
        if ( '/' == c )
            c = '\\';
    std::string walked; // the top the parts never go above, then the parts
    size_t rest = 0;
    if ( native.size() >= 3 && ':' == native[ 1 ] && '\\' == native[ 2 ] )
    {
        walked = native.substr( 0, 3 );
        rest = 3;
    }
    else if ( native.size() > 2 && '\\' == native[ 0 ] && '\\' == native[ 1 ] && '?' != native[ 2 ] && '.' != native[ 2 ] &&
              std::string::npos != native.find( '\\', 2 ) )
    {
        size_t share = native.find( '\\', native.find( '\\', 2 ) + 1 );
        rest = std::string::npos == share ? native.size() : share + 1;
        walked = "UNC\\" + native.substr( 2, rest - 2 );
        if ( '\\' != walked.back() )
            walked += '\\';
    }
    else
        return Widen( native, api ); // relative, a device, or in a native form already
    std::vector<size_t> ends;
    while ( rest < native.size() )
    {
        size_t slash = std::min( native.find( '\\', rest ), native.size() );
        std::string part = native.substr( rest, slash - rest );
        rest = slash + 1;
        if ( ".." == part && !ends.empty() )
        {
            walked.resize( ends.back() );
            ends.pop_back();
        }
        else if ( !part.empty() && "." != part && ".." != part )
        {
            ends.push_back( walked.size() );
            walked += part + '\\';
        }
    }
    if ( !ends.empty() )
        walked.pop_back(); // a backslash ends the top only
    return Widen( "\\\\?\\" + walked, api );
}

HostTimestamp TimestampOfTicks( int64_t ticks )
{
    int64_t sinceEpoch = ticks - EpochTicks;
    int64_t seconds = sinceEpoch / TicksPerSecond;
    int64_t rest = sinceEpoch % TicksPerSecond;
    if ( rest < 0 )
    {
        seconds--;
        rest += TicksPerSecond;
    }
    return { seconds, (int32_t) ( rest * 100 ) };
}

int64_t TicksOf( const FILETIME & time ) { return (int64_t) ( ( (uint64_t) time.dwHighDateTime << 32 ) | time.dwLowDateTime ); }

HostEntryKind KindOfAttributes( DWORD attributes )
{
    if ( attributes & FILE_ATTRIBUTE_REPARSE_POINT )
        return HostEntryKind::Link;
    if ( attributes & FILE_ATTRIBUTE_DEVICE )
        return HostEntryKind::Other;
    return ( attributes & FILE_ATTRIBUTE_DIRECTORY ) ? HostEntryKind::Folder : HostEntryKind::File;
}

// A handle to the entry at `api`, its links followed, for reading what it is; folders too.
HANDLE OpenForAttributes( const std::wstring & api )
{
    return CreateFileW( api.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr );
}

// The host's own form of the path an open handle stands for, back in the form paths have here.
bool FinalPath( HANDLE handle, std::string & path )
{
    std::wstring wide( MAX_PATH, L'\0' );
    DWORD length = GetFinalPathNameByHandleW( handle, wide.data(), (DWORD) wide.size(), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS );
    if ( length >= wide.size() )
    {
        wide.resize( length );
        length = GetFinalPathNameByHandleW( handle, wide.data(), (DWORD) wide.size(), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS );
    }
    if ( 0 == length || length >= wide.size() )
        return false;
    wide.resize( length );
    if ( 0 == wide.compare( 0, 8, L"\\\\?\\UNC\\" ) )
        wide.replace( 0, 8, L"\\\\" );
    else if ( 0 == wide.compare( 0, 4, L"\\\\?\\" ) )
        wide.erase( 0, 4 );
    if ( !Narrow( wide.data(), wide.size(), path ) )
        return false;
    path = HostPathForm( path );
    return true;
}
} // namespace

bool HostStatus( const std::string & path, bool followLinks, HostEntryStatus & status )
{
    std::wstring api;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if ( !ApiPath( path, api ) || !GetFileAttributesExW( api.c_str(), GetFileExInfoStandard, &data ) )
        return false;
    DWORD attributes = data.dwFileAttributes;
    FILETIME written = data.ftLastWriteTime;
    uint64_t size = ( (uint64_t) data.nFileSizeHigh << 32 ) | data.nFileSizeLow;
    if ( followLinks && ( attributes & FILE_ATTRIBUTE_REPARSE_POINT ) )
    {
        HANDLE handle = OpenForAttributes( api );
        if ( INVALID_HANDLE_VALUE == handle )
            return false; // a link that leads nowhere
        BY_HANDLE_FILE_INFORMATION target = {};
        bool known = GetFileInformationByHandle( handle, &target );
        CloseHandle( handle );
        if ( !known )
            return false;
        attributes = target.dwFileAttributes & ~(DWORD) FILE_ATTRIBUTE_REPARSE_POINT;
        written = target.ftLastWriteTime;
        size = ( (uint64_t) target.nFileSizeHigh << 32 ) | target.nFileSizeLow;
    }
    status.kind = KindOfAttributes( attributes );
    status.size = HostEntryKind::File == status.kind ? size : 0;
    status.modified = TimestampOfTicks( TicksOf( written ) ).seconds;
    status.readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    status.hidden = attributes & FILE_ATTRIBUTE_HIDDEN;
    status.system = attributes & FILE_ATTRIBUTE_SYSTEM;
    status.archive = attributes & FILE_ATTRIBUTE_ARCHIVE;
    return true;
}

int HostMakeFolder( const std::string & path )
{
    std::wstring api;
    if ( !ApiPath( path, api ) )
        return ENOENT;
    return CreateDirectoryW( api.c_str(), nullptr ) ? 0 : LastErrno();
}

int HostRemoveFolder( const std::string & path )
{
    std::wstring api;
    if ( !ApiPath( path, api ) )
        return ENOENT;
    return RemoveDirectoryW( api.c_str() ) ? 0 : LastErrno();
}

int HostRemoveFile( const std::string & path )
{
    std::wstring api;
    if ( !ApiPath( path, api ) )
        return ENOENT;
    // A link to a folder (a junction too) goes as the link it is, as unlink takes a link away.
    DWORD attributes = GetFileAttributesW( api.c_str() );
    constexpr DWORD FolderLink = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    if ( INVALID_FILE_ATTRIBUTES != attributes && FolderLink == ( attributes & FolderLink ) )
        return RemoveDirectoryW( api.c_str() ) ? 0 : LastErrno();
    return DeleteFileW( api.c_str() ) ? 0 : LastErrno();
}

// Never replaces: without MOVEFILE_REPLACE_EXISTING the move fails where `to` exists.
int HostRename( const std::string & from, const std::string & to )
{
    std::wstring apiFrom, apiTo;
    if ( !ApiPath( from, apiFrom ) || !ApiPath( to, apiTo ) )
        return ENOENT;
    return MoveFileExW( apiFrom.c_str(), apiTo.c_str(), 0 ) ? 0 : LastErrno();
}

bool HostIsCaseVariant( const std::string & from, const std::string & to )
{
    std::wstring a, b;
    return from != to && Widen( from, a ) && Widen( to, b ) &&
        CSTR_EQUAL == CompareStringOrdinal( a.data(), (int) a.size(), b.data(), (int) b.size(), TRUE );
}

int HostSetAttributes( const std::string & path, bool readOnly, bool hidden, bool system, bool archive )
{
    std::wstring api;
    if ( !ApiPath( path, api ) )
        return ENOENT;
    DWORD attributes = GetFileAttributesW( api.c_str() );
    if ( INVALID_FILE_ATTRIBUTES == attributes )
        return LastErrno();
    attributes = ( attributes & KeptAttributes ) | ( readOnly ? FILE_ATTRIBUTE_READONLY : 0 ) |
        ( hidden ? FILE_ATTRIBUTE_HIDDEN : 0 ) | ( system ? FILE_ATTRIBUTE_SYSTEM : 0 ) | ( archive ? FILE_ATTRIBUTE_ARCHIVE : 0 );
    static_assert( 0 == ( KeptAttributes & SettableAttributes ) );
    return SetFileAttributesW( api.c_str(), 0 == attributes ? FILE_ATTRIBUTE_NORMAL : attributes ) ? 0 : LastErrno();
}

bool HostVolumeSpace( const std::string & folder, uint64_t & freeBytes, uint64_t & totalBytes )
{
    std::wstring api;
    if ( !ApiPath( folder, api ) )
        return false;
    if ( api.empty() || L'\\' != api.back() )
        api += L'\\';
    ULARGE_INTEGER available = {}, total = {};
    if ( !GetDiskFreeSpaceExW( api.c_str(), &available, &total, nullptr ) )
        return false;
    freeBytes = available.QuadPart;
    totalBytes = total.QuadPart;
    return true;
}

// The longest part of the path that exists, with its links followed, and the rest as it is.
// A link that leads nowhere cannot be followed: the path then leads nowhere either.
std::string HostFollowedPath( const std::string & path )
{
    std::string existing = HostPathForm( path );
    while ( existing.size() > 1 && '/' == existing.back() && ':' != existing[ existing.size() - 2 ] )
        existing.pop_back();
    std::string rest;
    for ( ;; )
    {
        std::wstring api;
        if ( !ApiPath( existing, api ) )
            return "";
        HANDLE handle = OpenForAttributes( api );
        if ( INVALID_HANDLE_VALUE != handle )
        {
            std::string real;
            bool known = FinalPath( handle, real );
            CloseHandle( handle );
            if ( !known )
                return "";
            while ( real.size() > 1 && '/' == real.back() && ( !rest.empty() || ':' != real[ real.size() - 2 ] ) )
                real.pop_back(); // "C:/" keeps its slash
            return real + rest;
        }
        if ( INVALID_FILE_ATTRIBUTES != GetFileAttributesW( api.c_str() ) )
            return ""; // there, but not to be followed
        size_t slash = existing.rfind( '/' );
        if ( std::string::npos == slash || slash <= 1 || '/' == existing.back() )
            return ""; // not even the top exists
        rest = existing.substr( slash ) + rest;
        existing.resize( ':' == existing[ slash - 1 ] ? slash + 1 : slash ); // "C:/" is the top of C:
    }
}

std::string HostPathForm( const std::string & path )
{
    std::string form = path;
    for ( char & c : form )
        if ( '\\' == c )
            c = '/';
    if ( form.size() >= 2 && ':' == form[ 1 ] && form[ 0 ] >= 'a' && form[ 0 ] <= 'z' )
        form[ 0 ] = (char) ( form[ 0 ] - 'a' + 'A' );
    return form;
}

std::string HostCurrentFolder()
{
    DWORD length = GetCurrentDirectoryW( 0, nullptr );
    if ( 0 == length )
        return "";
    std::wstring wide( length, L'\0' );
    length = GetCurrentDirectoryW( length, wide.data() );
    std::string folder;
    if ( 0 == length || length >= wide.size() || !Narrow( wide.data(), length, folder ) )
        return "";
    return HostPathForm( folder );
}

std::string HostNameOfDosName( const std::string & dosName )
{
    if ( std::none_of( dosName.begin(), dosName.end(), []( char c ) { return c & 0x80; } ) )
        return dosName;
    std::wstring wide( dosName.size(), L'\0' );
    int length = MultiByteToWideChar( DosCodePage, 0, dosName.data(), (int) dosName.size(), wide.data(), (int) wide.size() );
    std::string host;
    if ( length <= 0 || !Narrow( wide.data(), (size_t) length, host ) )
        return dosName;
    return host;
}

const char * HostNullDevicePath() { return "NUL"; }

bool HostStampOfFolder( const std::string & folder, HostFolderStamp & stamp )
{
    // Asked at every lookup, so by path alone: opening the folder for its file index and volume
    // serial costs some thirty times as much. The creation time stands for the folder's identity
    // (a folder made anew at the same path is another one), the path for its volume.
    std::wstring api;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if ( !ApiPath( folder, api ) || !GetFileAttributesExW( api.c_str(), GetFileExInfoStandard, &data ) ||
         0 == ( data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ) )
        return false;
    stamp.volume = 0;
    stamp.identity = (uint64_t) TicksOf( data.ftCreationTime );
    // A folder's write time moves whenever an entry is made, removed or renamed in it.
    stamp.changed = TimestampOfTicks( TicksOf( data.ftLastWriteTime ) );
    return true;
}

HostTimestamp HostChangeClock()
{
    FILETIME now = {};
    GetSystemTimeAsFileTime( &now );
    return TimestampOfTicks( TicksOf( now ) - LongestTimerTickTicks );
}

bool HostListFolder( const std::string & folder, std::vector<HostListedEntry> & entries )
{
    std::wstring pattern;
    if ( !ApiPath( folder, pattern ) )
        return false;
    pattern += ( !pattern.empty() && L'\\' == pattern.back() ) ? L"*" : L"\\*";
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW( pattern.c_str(), &found );
    if ( INVALID_HANDLE_VALUE == search )
        return ERROR_FILE_NOT_FOUND == GetLastError(); // the top of an empty volume has no "." either
    do
    {
        HostListedEntry entry;
        if ( 0 == wcscmp( L".", found.cFileName ) || 0 == wcscmp( L"..", found.cFileName ) ||
             !Narrow( found.cFileName, wcslen( found.cFileName ), entry.name ) )
            continue; // a name that is no text has no name here either
        if ( !Narrow( found.cAlternateFileName, wcslen( found.cAlternateFileName ), entry.volumeShortName ) )
            entry.volumeShortName.clear();
        entry.kind = KindOfAttributes( found.dwFileAttributes );
        entries.push_back( std::move( entry ) );
    } while ( FindNextFileW( search, &found ) );
    FindClose( search );
    return true;
}

// Opened so that the file can be deleted and renamed while it is open, as DOS allows.
FILE * HostOpenFile( const std::string & path, const char * mode )
{
    std::wstring api;
    if ( !ApiPath( path, api ) )
    {
        errno = ENOENT;
        return nullptr;
    }
    bool creates = 'w' == mode[ 0 ];
    bool both = nullptr != strchr( mode, '+' );
    DWORD access = both ? GENERIC_READ | GENERIC_WRITE : creates ? GENERIC_WRITE : GENERIC_READ;
    HANDLE handle = CreateFileW( api.c_str(), access, ShareAll, nullptr, creates ? CREATE_ALWAYS : OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr );
    if ( INVALID_HANDLE_VALUE == handle && creates && ERROR_ACCESS_DENIED == GetLastError() )
    {
        // CREATE_ALWAYS refuses a hidden or system file that exists; it is emptied as any other.
        handle = CreateFileW( api.c_str(), access, ShareAll, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr );
    }
    if ( INVALID_HANDLE_VALUE == handle )
    {
        errno = LastErrno();
        return nullptr;
    }
    int descriptor = _open_osfhandle( (intptr_t) handle, _O_BINARY | ( both ? _O_RDWR : creates ? _O_WRONLY : _O_RDONLY ) );
    if ( descriptor < 0 )
    {
        CloseHandle( handle );
        errno = EMFILE;
        return nullptr;
    }
    FILE * stream = _fdopen( descriptor, mode );
    if ( !stream )
    {
        int error = errno;
        _close( descriptor );
        errno = error;
    }
    return stream;
}

int HostSeek( FILE * stream, int64_t offset, int origin ) { return _fseeki64( stream, offset, origin ); }
int64_t HostTell( FILE * stream ) { return _ftelli64( stream ); }
