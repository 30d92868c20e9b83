/*
 * Answers the emulator's file and folder requests with POSIX calls and std::filesystem,
 * translating host metadata into DOS-like terms. Status queries and folder listings share one set
 * of entry kinds, and folder stamps and the change clock share one timestamp form. Failures come
 * back as false, an errno value or an empty string, depending on the function, and the filesystem
 * calls take an error_code so that they report errors instead of throwing.
 */
#include "host/host_files.hxx"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Bounds the walk in HostFollowedPath, so links that point at each other cannot keep it going
// forever.
constexpr int MaxLinkHops = 40;

HostEntryKind KindOfMode( mode_t mode )
{
    if ( S_ISREG( mode ) )
        return HostEntryKind::File;
    if ( S_ISDIR( mode ) )
        return HostEntryKind::Folder;
    if ( S_ISLNK( mode ) )
        return HostEntryKind::Link;
    return HostEntryKind::Other;
}

HostEntryKind KindOfListing( unsigned char type )
{
    switch ( type )
    {
        // Some file systems do not report a type in their listings; Unknown is passed on so that
        // the caller can tell this from a special file.
        case DT_UNKNOWN: return HostEntryKind::Unknown;
        case DT_REG: return HostEntryKind::File;
        case DT_DIR: return HostEntryKind::Folder;
        case DT_LNK: return HostEntryKind::Link;
        default: return HostEntryKind::Other;
    }
}

HostTimestamp TimestampOf( const timespec & t ) { return { (int64_t) t.tv_sec, (int32_t) t.tv_nsec }; }

// The host keeps no DOS attributes: names starting with a dot are hidden, as the shell hides
// them, special files are system files, and regular files are there to be backed up.
bool IsDotName( const std::string & path )
{
    // The search starts before a trailing slash: for "/a/.git/" it finds the slash at index 2,
    // leaving ".git/", whose last slash is then dropped.
    size_t slash = path.find_last_of( '/', path.size() > 1 ? path.size() - 2 : 0 );
    std::string name = std::string::npos == slash ? path : path.substr( slash + 1 );
    if ( !name.empty() && '/' == name.back() )
        name.pop_back();
    // The length test rules out "." and the comparison rules out "..", which are folder references
    // and not hidden names.
    return name.size() > 1 && '.' == name[ 0 ] && ".." != name;
}

static_assert( sizeof( off_t ) >= 8, "DOS files need 64-bit stream offsets" );
} // namespace

bool HostStatus( const std::string & path, bool followLinks, HostEntryStatus & status )
{
    struct stat st = {};
    // Only lstat describes a link itself, so the kind can be Link only when followLinks is false;
    // a dangling link then succeeds but fails when followed.
    if ( 0 != ( followLinks ? stat( path.c_str(), &st ) : lstat( path.c_str(), &st ) ) )
        return false;
    status.kind = KindOfMode( st.st_mode );
    status.size = HostEntryKind::File == status.kind ? (uint64_t) st.st_size : 0;
    status.modified = (int64_t) st.st_mtime;
    // Only the owner's write bit counts, whoever runs the process; HostSetAttributes sets that
    // same bit to clear read-only.
    status.readOnly = 0 == ( st.st_mode & S_IWUSR );
    status.hidden = IsDotName( path );
    status.system = HostEntryKind::File != status.kind && HostEntryKind::Folder != status.kind;
    status.archive = HostEntryKind::File == status.kind;
    return true;
}

// This and the next three calls return 0 on success, else errno, read right after the failing call
// before anything can overwrite it.
int HostMakeFolder( const std::string & path ) { return 0 == mkdir( path.c_str(), 0777 ) ? 0 : errno; }
int HostRemoveFolder( const std::string & path ) { return 0 == rmdir( path.c_str() ) ? 0 : errno; }
int HostRemoveFile( const std::string & path ) { return 0 == unlink( path.c_str() ) ? 0 : errno; }
int HostRename( const std::string & from, const std::string & to ) { return 0 == rename( from.c_str(), to.c_str() ) ? 0 : errno; }
bool HostIsCaseVariant( const std::string &, const std::string & ) { return false; }

// Only read-only has a host counterpart: the write permissions.
int HostSetAttributes( const std::string & path, bool readOnly, bool, bool, bool )
{
    struct stat st = {};
    if ( 0 != stat( path.c_str(), &st ) )
        return errno;
    // Drops the file type bits but keeps the set-id and sticky bits, so chmod does not lose them.
    mode_t mode = st.st_mode & 07777;
    // Setting removes write permission for everyone, clearing gives it back to the owner alone:
    // 0664 becomes 0444, then 0644.
    if ( readOnly )
        mode &= static_cast<mode_t>( ~( S_IWUSR | S_IWGRP | S_IWOTH ) );
    else
        mode |= S_IWUSR;
    return 0 == chmod( path.c_str(), mode ) ? 0 : errno;
}

bool HostVolumeSpace( const std::string & folder, uint64_t & freeBytes, uint64_t & totalBytes )
{
    std::error_code ec;
    std::filesystem::space_info space = std::filesystem::space( folder, ec );
    if ( ec )
        return false;
    // The space open to unprivileged processes, which can be less than all free blocks.
    freeBytes = space.available;
    totalBytes = space.capacity;
    return true;
}

// A last link that leads nowhere is followed too: a file created through it would land at
// its target.
std::string HostFollowedPath( const std::string & path )
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path followed( path );
    for ( int hops = 0; hops < MaxLinkHops && fs::is_symlink( fs::symlink_status( followed, ec ) ); hops++ )
    {
        fs::path target = fs::read_symlink( followed, ec );
        if ( ec )
            return "";
        // A relative target counts from the link's own folder: "/a/link" pointing to "../b/f"
        // becomes "/a/../b/f", which the last step reduces.
        followed = target.is_absolute() ? target : followed.parent_path() / target;
    }
    // Resolves the part of the path that exists and only normalises the rest, so a file not yet
    // created still gets a path.
    fs::path real = fs::weakly_canonical( followed, ec );
    return ec ? "" : real.string();
}

std::string HostPathForm( const std::string & path ) { return path; }

std::string HostCurrentFolder()
{
    std::error_code ec;
    std::string cwd = std::filesystem::current_path( ec ).string();
    return ec ? std::string() : cwd;
}

std::string HostNameOfDosName( const std::string & dosName ) { return dosName; }

const char * HostNullDevicePath() { return "/dev/null"; }

bool HostStampOfFolder( const std::string & folder, HostFolderStamp & stamp )
{
    struct stat st = {};
    if ( 0 != stat( folder.c_str(), &st ) || !S_ISDIR( st.st_mode ) )
        return false;
    // Device and inode together identify the folder even after a rename.
    stamp.volume = (uint64_t) st.st_dev;
    stamp.identity = (uint64_t) st.st_ino;
    // The change time moves when entries are added, removed or renamed, and unlike the
    // modification time it cannot be set by a program.
    stamp.changed = TimestampOf( st.st_ctim );
    return true;
}

// The kernel stamps a change with its clock as of the last timer tick (or a finer one, never
// an earlier).
HostTimestamp HostChangeClock()
{
    timespec now {};
    // Wall-clock time like st_ctim, so the result can be compared with a folder stamp's changed
    // time.
    clock_gettime( CLOCK_REALTIME_COARSE, &now );
    return TimestampOf( now );
}

// Entries are appended in the order the host returns them, unsorted, and what the vector already
// holds stays.
bool HostListFolder( const std::string & folder, std::vector<HostListedEntry> & entries )
{
    DIR * dir = opendir( folder.c_str() );
    if ( !dir )
        return false;
    while ( dirent * found = readdir( dir ) )
    {
        if ( 0 == strcmp( ".", found->d_name ) || 0 == strcmp( "..", found->d_name ) )
            continue;
        HostListedEntry entry;
        entry.name = found->d_name;
        entry.kind = KindOfListing( found->d_type );
        entries.push_back( std::move( entry ) );
    }
    closedir( dir );
    return true;
}

FILE * HostOpenFile( const std::string & path, const char * mode ) { return fopen( path.c_str(), mode ); }
// fseeko takes an off_t, which the assertion above holds to 64 bits, where fseek's long may be
// narrower.
int HostSeek( FILE * stream, int64_t offset, int origin ) { return fseeko( stream, (off_t) offset, origin ); }
int64_t HostTell( FILE * stream ) { return (int64_t) ftello( stream ); }
