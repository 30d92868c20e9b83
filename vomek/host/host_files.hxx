#pragma once
// The host file system as the DOS drives and file handles use it. Paths are UTF-8 with "/"
// between their parts on every host; only the implementation for the operating system
// (host/posix/, host/windows/) turns them into its own form. Calls that can fail give errno
// values (ENOENT, EEXIST, EACCES, ...), so that DOS error codes are the same on every host.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

enum class HostEntryKind : uint8_t
{
    Unknown, // the listing did not tell
    File,
    Folder,
    Link,  // a symbolic link, or any other entry that may lead elsewhere (a junction)
    Other, // pipes, sockets, devices
};

// A time the host file system stamped, since the epoch (UTC).
struct HostTimestamp
{
    int64_t seconds = 0;
    int32_t nanoseconds = 0;

    bool operator==( const HostTimestamp & other ) const = default;
};

struct HostEntryStatus
{
    HostEntryKind kind = HostEntryKind::Unknown;
    uint64_t size = 0;    // of a file
    int64_t modified = 0; // last write, seconds since the epoch
    // The DOS attributes as the host keeps them, or makes them up where it keeps none.
    bool readOnly = false;
    bool hidden = false;
    bool system = false;
    bool archive = false;
};

// What `path` is: its links followed or, with `followLinks` false, the entry itself. False
// when there is nothing (or, followed, a link leads nowhere).
bool HostStatus( const std::string & path, bool followLinks, HostEntryStatus & status );

int HostMakeFolder( const std::string & path );
int HostRemoveFolder( const std::string & path );
int HostRemoveFile( const std::string & path ); // the entry itself, not what a link leads to
int HostRename( const std::string & from, const std::string & to );
// Whether `to` names the entry `from` but for case: only a host whose names ignore case has
// such pairs, and there renaming one to the other changes the case of the name.
bool HostIsCaseVariant( const std::string & from, const std::string & to );
// Sets what the host keeps of the DOS attributes read-only, hidden, system and archive.
int HostSetAttributes( const std::string & path, bool readOnly, bool hidden, bool system, bool archive );

// The bytes free to the user and in all on the volume that holds `folder`.
bool HostVolumeSpace( const std::string & folder, uint64_t & freeBytes, uint64_t & totalBytes );

// `path` with the links on its way followed as far as it exists, the rest as it is; "" when
// that fails.
std::string HostFollowedPath( const std::string & path );
// A path as given on the command line or by the host, with "/" between its parts.
std::string HostPathForm( const std::string & path );
// The process's current folder; "" when the host cannot tell.
std::string HostCurrentFolder();
// A DOS name as a host name: its bytes on POSIX; on Windows its code page 437 characters,
// as Windows shows the names on a DOS disk.
std::string HostNameOfDosName( const std::string & dosName );
// The host's file that takes everything and gives nothing.
const char * HostNullDevicePath();

// What tells that a folder changed: which folder it is, and its change time, which programs
// cannot set back as they can set its modification time (on Windows, which can tell the change
// time only at a far greater cost, its write time).
struct HostFolderStamp
{
    uint64_t volume = 0;
    uint64_t identity = 0;
    HostTimestamp changed;

    bool operator==( const HostFolderStamp & other ) const = default;
};

// False when `folder` is no folder.
bool HostStampOfFolder( const std::string & folder, HostFolderStamp & stamp );
// The wall clock, never later than the time the host file system would stamp a change made
// now with.
HostTimestamp HostChangeClock();

struct HostListedEntry
{
    std::string name;
    std::string volumeShortName; // the 8.3 name the volume keeps for it, if any
    HostEntryKind kind = HostEntryKind::Unknown;
};

// The entries of `folder` (ends in "/") but "." and ".."; false when it cannot be listed.
bool HostListFolder( const std::string & folder, std::vector<HostListedEntry> & entries );

// fopen's modes "rb", "r+b" and "w+b"; null with errno set on failure.
FILE * HostOpenFile( const std::string & path, const char * mode );
// 64-bit stream positions, as fseek and ftell give them.
int HostSeek( FILE * stream, int64_t offset, int origin );
int64_t HostTell( FILE * stream );
