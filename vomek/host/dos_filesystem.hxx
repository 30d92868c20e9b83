#pragma once
// A host folder made to look like a DOS drive: every drive letter is that root folder; names
// are found whatever their case; host names that are not valid 8.3 names get stable NAME~N.EXT
// aliases that can be used wherever the name can; "." and ".." never lead above the root; the
// DOS device names stand for devices, not files. Paths handed out are absolute host paths that
// always lie below the root.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

enum class DosDevice
{
    None,     // an ordinary file or folder name
    Console,  // CON
    Null,     // NUL and the devices with nothing behind them (PRN, AUX, COMn, LPTn, CLOCK$)
};

struct DosResolvedPath
{
    std::string hostPath;                 // absolute, below the root; "" for an empty DOS path
    std::vector<std::string> components;  // host names below the root
    bool folderExists = false;            // every component but the last names an existing folder
    DosDevice device = DosDevice::None;
};

// DOS attribute bits.
constexpr uint8_t DosAttributeReadOnly = 0x01;
constexpr uint8_t DosAttributeHidden = 0x02;
constexpr uint8_t DosAttributeSystem = 0x04;
constexpr uint8_t DosAttributeDirectory = 0x10;
constexpr uint8_t DosAttributeArchive = 0x20;

struct DosFileInfo
{
    bool exists = false;
    bool isFolder = false;
    bool isFile = false;        // a regular file (folders and special files are not)
    uint8_t attributes = 0;     // the DOS bits above
    uint32_t size = 0;          // low 32 bits
    uint16_t dosTime = 0;       // last write, host local time
    uint16_t dosDate = 0;
};

// One directory entry as a DOS search sees it.
struct DosDirectoryEntry
{
    std::string shortName;   // 8.3, upper case
    std::string hostName;
    DosFileInfo info;
};

class CDosFileSystem
{
public:
    // `root` is an absolute host folder; a missing final "/" is added. The current directory
    // starts at `hostCurrentDirectory` when that lies below the root, else at the root.
    void SetRoot( const std::string & root, const std::string & hostCurrentDirectory );
    const std::string & Root() const { return root; }

    DosResolvedPath Resolve( const std::string & dosPath );

    // DOS form of the current directory, without drive and leading backslash ("" at the root):
    // the 8.3 names under which DOS sees its folders, so upper case as DOS stores names.
    std::string CurrentDirectory();
    // DOS error code: 0, or 3 (path not found).
    uint16_t ChangeDirectory( const std::string & dosPath );
    // Host folder of the current directory (absolute, ends in "/").
    std::string CurrentHostFolder() const;

    // Host errno values: 0 on success.
    int MakeDirectory( const std::string & hostPath );
    int RemoveDirectory( const std::string & hostPath );
    int DeleteFile( const std::string & hostPath );          // files only, never folders
    int RenameEntry( const std::string & from, const std::string & to );   // never replaces
    int SetAttributes( const std::string & hostPath, uint8_t attributes );
    DosFileInfo Inspect( const std::string & hostPath );

    // Starts a search for the DOS pattern (a path whose last part may hold wildcards).
    // Returns 0 (entries, possibly none, in `entries`) or 3 when the folder does not exist.
    uint16_t Search( const std::string & dosPattern, std::vector<DosDirectoryEntry> & entries );

    // The 8.3 name under which DOS sees `hostName` in host folder `folder`.
    std::string ShortNameOf( const std::string & folder, const std::string & hostName );

private:
    struct FolderNames
    {
        std::map<std::string, std::string> shortByHost;     // the names as seen in the last listing
        std::map<std::string, std::string> aliasByHost;     // every alias ever given (kept stable)
        std::set<std::string> aliasesGiven;
    };

    std::string HostFolder( const std::vector<std::string> & components ) const;
    // Lists the folder and brings its short names up to date; returns the sorted host names.
    std::vector<std::string> Refresh( const std::string & folder );
    // The host name in `folder` that DOS name `name` means, or "" when there is none.
    std::string Lookup( const std::string & folder, const std::string & name );

    std::string root = "/";
    std::vector<std::string> cwd;
    std::map<std::string, FolderNames> folders;
};

// Classifies the last part of a DOS path: CON, NUL, ... with or without an extension.
DosDevice DeviceForName( const std::string & name );

// DOS packed date and time of a host time (seconds since the epoch), in host local time.
// Times before 1980 give 1980-01-01 00:00:00.
void HostTimeToDos( int64_t seconds, uint16_t & dosDate, uint16_t & dosTime );

extern CDosFileSystem g_dosFileSystem;
