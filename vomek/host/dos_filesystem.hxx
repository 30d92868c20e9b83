#pragma once
// Host folders made to look like DOS drives: the root folder is C: and every letter without a
// folder of its own; names are found whatever their case; host names that are not valid 8.3
// names get stable NAME~N.EXT aliases that can be used wherever the name can; "." and "..",
// and host links, never lead out of a drive's folder; each drive has its own current
// directory; the DOS device names stand for devices, not files. Paths handed out are absolute
// host paths that always lie below the folder of the drive they name.

#include "host/folder_names.hxx"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

enum class DosDevice
{
    None,    // an ordinary file or folder name
    Console, // CON
    Null,    // NUL and the devices with nothing behind them (PRN, AUX, COMn, LPTn, CLOCK$)
};

constexpr uint8_t DosDriveCount = 26;
constexpr uint8_t DosDriveC = 2; // drives count from 0 = A:

struct DosResolvedPath
{
    std::string hostPath;                // absolute, below the drive's folder; "" for an empty DOS path
    uint8_t drive = DosDriveC;           // the drive whose folder the path lies in
    std::vector<std::string> components; // host names below that folder
    bool folderExists = false;           // every component but the last names an existing folder
    DosDevice device = DosDevice::None;
    // False for a path with a part DOS could not hold (a control character, "|", ...): such a
    // path names nothing, and its host path is empty, so no host file ever gets that name.
    bool holdable = true;
};

// DOS attribute bits.
constexpr uint8_t DosAttributeReadOnly = 0x01;
constexpr uint8_t DosAttributeHidden = 0x02;
constexpr uint8_t DosAttributeSystem = 0x04;
constexpr uint8_t DosAttributeDirectory = 0x10;
constexpr uint8_t DosAttributeArchive = 0x20;
constexpr uint8_t DosAttributeDevice = 0x40; // reported by searches for a device name
// What a directory search reports of an entry's attributes: all of the above.
constexpr uint8_t DosSearchAttributes = DosAttributeReadOnly | DosAttributeHidden | DosAttributeSystem | DosAttributeDirectory |
    DosAttributeArchive | DosAttributeDevice;

struct DosFileInfo
{
    bool exists = false;
    bool isFolder = false;
    bool isFile = false;    // a regular file (folders and special files are not)
    uint8_t attributes = 0; // the DOS bits above
    uint32_t size = 0;      // low 32 bits
    uint16_t dosTime = 0;   // last write, host local time
    uint16_t dosDate = 0;
};

// One directory entry as a DOS search sees it.
struct DosDirectoryEntry
{
    std::string shortName; // 8.3, upper case
    std::string hostName;
    DosFileInfo info;
};

class CDosFileSystem
{
public:
    CDosFileSystem();

    // `root` (an absolute host folder; a missing final "/" is added) becomes C: and every
    // letter, with C: the current drive. C:'s current directory starts at
    // `hostCurrentDirectory` when that lies below the root, else at the root.
    void SetRoot( const std::string & root, const std::string & hostCurrentDirectory );
    const std::string & Root() const { return drives[ DosDriveC ].root; }
    // Gives `drive` an absolute host folder of its own; its current directory starts at its top.
    void MapDrive( uint8_t drive, const std::string & folder );

    // The drives present are A: to this one: C:, or the highest letter with a folder of its own.
    uint8_t HighestDrive() const;
    uint8_t CurrentDrive() const { return current; }
    // Makes a present drive current; a letter without a folder of its own is C:.
    void SelectDrive( uint8_t drive );

    DosResolvedPath Resolve( const std::string & dosPath );

    // DOS form of a drive's current directory, without drive and leading backslash ("" at its
    // top): the 8.3 names under which DOS sees its folders, so upper case as DOS stores names.
    std::string CurrentDirectory( uint8_t drive );
    // Changes the current directory of the drive the path names. DOS error code: 0, or 3 (path
    // not found).
    uint16_t ChangeDirectory( const std::string & dosPath );
    // Host folder of a drive's current directory (absolute, ends in "/").
    std::string CurrentHostFolder( uint8_t drive ) const;
    // The bytes free to the user and in all on the host file system that holds the drive's
    // folder; false when the host cannot tell.
    bool DriveSpace( uint8_t drive, uint64_t & freeBytes, uint64_t & totalBytes ) const;

    // vomek created, removed or renamed the entry at `hostPath` by other means than the
    // functions below: its folder is listed again at its next use.
    void Changed( const std::string & hostPath );

    // Host errno values: 0 on success.
    int MakeDirectory( const std::string & hostPath );
    int RemoveDirectory( const std::string & hostPath );
    int DeleteFile( const std::string & hostPath );                      // files only, never folders
    int RenameEntry( const std::string & from, const std::string & to ); // never replaces
    int SetAttributes( const std::string & hostPath, uint8_t attributes );
    DosFileInfo Inspect( const std::string & hostPath );

    // Starts a search for the DOS pattern (a path whose last part may hold wildcards).
    // Returns 0 (entries, possibly none, in `entries`) or 3 when the folder does not exist.
    uint16_t Search( const std::string & dosPattern, std::vector<DosDirectoryEntry> & entries );

    // The 8.3 name under which DOS sees `hostName` in host folder `folder`.
    std::string ShortNameOf( const std::string & folder, const std::string & hostName );

    // An existing regular file at host path `asked`, or else one whose last part differs from
    // that of `asked` only in case (the folder part must match exactly): the path as it exists,
    // or "".
    std::string FindFileIgnoringCase( const std::string & asked );

private:
    // A name found in a folder: the host name, and whether the listing showed it to be no link
    // (`plain`), and then whether it is a folder.
    struct FoundName
    {
        std::string host;
        bool plain = false;
        bool folder = false;
    };

    struct Drive
    {
        std::string root;             // absolute, ends in "/"; "" for a letter that is C:
        std::string realRoot;         // the root with its links followed, ends in "/"
        std::vector<std::string> cwd; // host names below the root
    };

    // Whether `hostPath`, its links followed, lies below the drive's folder.
    bool StaysOnDrive( uint8_t drive, const std::string & hostPath ) const;
    // Whether the listings show each of the folders `components` on the way down from the
    // drive's top to be no link.
    bool PlainFolders( uint8_t drive, const std::vector<std::string> & components );

    // The drive whose folder a letter (0 = A:) stands for: itself, or C:.
    uint8_t DriveOf( uint8_t letter ) const;
    std::string HostFolder( uint8_t drive, const std::vector<std::string> & components ) const;
    // The names of the host folder `folder` (ends in "/"), up to date; null when it is no folder.
    const CFolderNames * NamesOf( const std::string & folder );
    // The entry in `folder` that DOS name `name` means; an empty host name when there is none.
    FoundName Lookup( const std::string & folder, const std::string & name );
    // Adds the entries of the listing that the DOS pattern `pattern` selects to `found`
    // (indices into the listing, in its order).
    static void SelectEntries( const CFolderNames & names, const std::string & pattern, std::vector<size_t> & found );

    std::array<Drive, DosDriveCount> drives;
    uint8_t current = DosDriveC;
    std::unordered_map<std::string, CFolderNames> folders; // by host folder, ending in "/"
};

// Classifies the last part of a DOS path: CON, NUL, ... with or without an extension, and
// with or without the colon DOS allows after a device name (PRN:).
DosDevice DeviceForName( const std::string & name );

// DOS packed date and time of a host time (seconds since the epoch), in host local time.
// Times before 1980 give 1980-01-01 00:00:00.
void HostTimeToDos( int64_t seconds, uint16_t & dosDate, uint16_t & dosTime );

extern CDosFileSystem g_dosFileSystem;
