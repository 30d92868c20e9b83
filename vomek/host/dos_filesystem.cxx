#include "host/dos_filesystem.hxx"

#include "host/dos_names.hxx"
#include "host/host_files.hxx"
#include "host/local_time.hxx"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>

CDosFileSystem g_dosFileSystem;

namespace
{
std::vector<std::string> SplitDosPath( const std::string & path )
{
    std::vector<std::string> parts;
    std::string part;
    for ( char c : path )
    {
        if ( '\\' == c )
        {
            if ( !part.empty() )
                parts.push_back( part );
            part.clear();
        }
        else
            part += c;
    }
    if ( !part.empty() )
        parts.push_back( part );
    return parts;
}

// DOS ignores trailing dots: "FOO." is FOO.
std::string WithoutTrailingDots( const std::string & name )
{
    if ( "." == name || ".." == name )
        return name;
    size_t end = name.find_last_not_of( '.' );
    return std::string::npos == end ? name : name.substr( 0, end + 1 );
}

bool EntryExists( const std::string & path )
{
    HostEntryStatus status;
    return HostStatus( path, false, status );
}

bool IsHostFolder( const std::string & path )
{
    HostEntryStatus status;
    return HostStatus( path, true, status ) && HostEntryKind::Folder == status.kind;
}

bool IsHostFile( const std::string & path )
{
    HostEntryStatus status;
    return HostStatus( path, true, status ) && HostEntryKind::File == status.kind;
}

// The 8.3 name whose 11-character form `fields` is: "FOO     TXT" is FOO.TXT.
std::string NameOfFields( const std::string & fields )
{
    auto trimmed = [ & ]( size_t from, size_t width ) {
        std::string field = fields.substr( from, width );
        field.erase( field.find_last_not_of( ' ' ) + 1 );
        return field;
    };
    std::string name = trimmed( 0, 8 );
    std::string extension = trimmed( 8, 3 );
    return extension.empty() ? name : name + "." + extension;
}

DosFileInfo InfoFromStatus( const HostEntryStatus & status )
{
    DosFileInfo info;
    info.exists = true;
    info.isFolder = HostEntryKind::Folder == status.kind;
    info.isFile = HostEntryKind::File == status.kind;
    info.attributes = (uint8_t) ( ( info.isFolder ? DosAttributeDirectory : 0 ) | ( status.archive ? DosAttributeArchive : 0 ) |
                                  ( status.system ? DosAttributeSystem : 0 ) | ( status.readOnly ? DosAttributeReadOnly : 0 ) |
                                  ( status.hidden ? DosAttributeHidden : 0 ) );
    info.size = info.isFile ? (uint32_t) status.size : 0;
    HostTimeToDos( status.modified, info.dosDate, info.dosTime );
    return info;
}

// What a search reports for a device name: the name as asked, no size, the time of the search.
DosDirectoryEntry DeviceEntry( const std::string & name )
{
    DosDirectoryEntry entry;
    std::string shown = name;
    if ( ':' == shown.back() )
        shown.pop_back();
    entry.shortName = UpperAscii( WithoutTrailingDots( shown ) );
    entry.hostName = entry.shortName;
    entry.info.exists = true;
    entry.info.attributes = DosAttributeDevice;
    HostTimeToDos( (int64_t) time( nullptr ), entry.info.dosDate, entry.info.dosTime );
    return entry;
}

void AppendDosComponent( std::string & path, const std::string & part )
{
    if ( !path.empty() )
        path += '\\';
    path += part;
}

std::string WithFinalSlash( const std::string & folder )
{
    return folder.empty() || '/' != folder.back() ? folder + '/' : folder;
}

// A drive's folder with its links followed, ending in "/"; the folder itself where that fails.
std::string RealFolder( const std::string & folder )
{
    std::string real = HostFollowedPath( folder );
    return WithFinalSlash( real.empty() ? folder : real );
}

// The letter of "X:" (0 = A:), or a value beyond every drive for anything but a letter.
uint8_t LetterOf( char c )
{
    char upper = (char) toupper( (unsigned char) c );
    return ( upper >= 'A' && upper <= 'Z' ) ? (uint8_t) ( upper - 'A' ) : DosDriveCount;
}
} // namespace

DosDevice DeviceForName( const std::string & name )
{
    std::string base = UpperAscii( name.substr( 0, name.find( '.' ) ) );
    if ( !base.empty() && ':' == base.back() )
        base.pop_back();
    if ( "CON" == base )
        return DosDevice::Console;
    static const char * const nullDevices[] = { "NUL",  "PRN",  "AUX",  "CLOCK$", "COM1", "COM2",
                                                "COM3", "COM4", "LPT1", "LPT2",   "LPT3" };
    for ( const char * device : nullDevices )
        if ( base == device )
            return DosDevice::Null;
    return DosDevice::None;
}

void HostTimeToDos( int64_t seconds, uint16_t & dosDate, uint16_t & dosTime )
{
    HostLocalTime local = {};
    if ( !HostLocalTimeOf( seconds, local ) || local.year < 1980 )
    {
        dosDate = ( 1 << 5 ) | 1;
        dosTime = 0;
        return;
    }
    int year = std::min( local.year, 2107 );
    dosDate = (uint16_t) ( ( ( year - 1980 ) << 9 ) | ( local.month << 5 ) | local.day );
    dosTime = (uint16_t) ( ( local.hour << 11 ) | ( local.minute << 5 ) | ( std::min( local.second, 59 ) / 2 ) );
}

CDosFileSystem::CDosFileSystem()
{
    drives[ DosDriveC ].root.assign( 1, '/' );
    drives[ DosDriveC ].realRoot.assign( 1, '/' );
}

void CDosFileSystem::SetRoot( const std::string & newRoot, const std::string & hostCurrentDirectory )
{
    drives = {};
    current = DosDriveC;
    std::string & root = drives[ DosDriveC ].root;
    std::vector<std::string> & cwd = drives[ DosDriveC ].cwd;
    root = WithFinalSlash( HostPathForm( newRoot ) );
    drives[ DosDriveC ].realRoot = RealFolder( root );
    folders.clear();
    std::string hostCurrent = WithFinalSlash( HostPathForm( hostCurrentDirectory ) );
    if ( 0 == hostCurrent.compare( 0, root.size(), root ) )
    {
        std::string below = hostCurrent.substr( root.size() );
        size_t start = 0;
        while ( start < below.size() )
        {
            size_t slash = below.find( '/', start );
            std::string part = below.substr( start, slash - start );
            if ( !part.empty() && "." != part && ".." != part )
                cwd.push_back( part );
            start = slash + 1;
        }
    }
}

void CDosFileSystem::MapDrive( uint8_t drive, const std::string & folder )
{
    if ( drive < DosDriveCount && !folder.empty() )
        drives[ drive ] = { WithFinalSlash( HostPathForm( folder ) ), RealFolder( HostPathForm( folder ) ), {} };
}

uint8_t CDosFileSystem::HighestDrive() const
{
    uint8_t highest = DosDriveC;
    for ( uint8_t drive = DosDriveC; drive < DosDriveCount; drive++ )
        if ( !drives[ drive ].root.empty() )
            highest = drive;
    return highest;
}

void CDosFileSystem::SelectDrive( uint8_t drive )
{
    if ( drive <= HighestDrive() )
        current = DriveOf( drive );
}

uint8_t CDosFileSystem::DriveOf( uint8_t letter ) const
{
    return ( letter < DosDriveCount && !drives[ letter ].root.empty() ) ? letter : DosDriveC;
}

bool CDosFileSystem::StaysOnDrive( uint8_t drive, const std::string & hostPath ) const
{
    const std::string & top = drives[ drive ].realRoot;
    return "/" == top || 0 == WithFinalSlash( HostFollowedPath( hostPath ) ).compare( 0, top.size(), top );
}

std::string CDosFileSystem::HostFolder( uint8_t drive, const std::vector<std::string> & components ) const
{
    std::string folder = drives[ drive ].root;
    for ( const std::string & part : components )
        folder += part + "/";
    return folder;
}

std::string CDosFileSystem::CurrentHostFolder( uint8_t drive ) const
{
    uint8_t own = DriveOf( drive );
    return HostFolder( own, drives[ own ].cwd );
}

bool CDosFileSystem::DriveSpace( uint8_t drive, uint64_t & freeBytes, uint64_t & totalBytes ) const
{
    return HostVolumeSpace( drives[ DriveOf( drive ) ].root, freeBytes, totalBytes );
}

const CFolderNames * CDosFileSystem::NamesOf( const std::string & folder )
{
    CFolderNames & names = folders[ folder ];
    return names.Update( folder ) ? &names : nullptr;
}

void CDosFileSystem::Changed( const std::string & hostPath )
{
    auto known = folders.find( hostPath.substr( 0, hostPath.rfind( '/' ) + 1 ) );
    if ( known != folders.end() )
        known->second.Forget();
}

CDosFileSystem::FoundName CDosFileSystem::Lookup( const std::string & folder, const std::string & dosName )
{
    FoundName found;
    std::string name = WithoutTrailingDots( dosName );
    if ( name.empty() || std::string::npos != name.find( '/' ) )
        return found;
    const CFolderNames * listed = NamesOf( folder );
    if ( !listed || !listed->Listable() )
    {
        // A folder that may be entered but not read: only the name as it is can be found there.
        if ( EntryExists( folder + name ) )
            found.host = name;
        return found;
    }
    const CFolderNames & names = *listed;
    std::string upper = UpperAscii( name );
    size_t at = names.ByHostName( name );
    if ( CFolderNames::NoEntry == at )
        at = names.ByShortName( upper );
    if ( CFolderNames::NoEntry == at )
        at = names.ByFoldedName( upper );
    if ( CFolderNames::NoEntry != at )
    {
        const FolderEntry & entry = names.Entries()[ at ];
        found.host = entry.hostName;
        found.plain = entry.IsPlain();
        found.folder = entry.IsFolder();
    }
    return found;
}

std::string CDosFileSystem::ShortNameOf( const std::string & folder, const std::string & hostName )
{
    if ( "." == hostName || ".." == hostName )
        return hostName;
    const CFolderNames * names = NamesOf( folder );
    size_t at = names ? names->ByHostName( hostName ) : CFolderNames::NoEntry;
    if ( CFolderNames::NoEntry != at )
        return names->Entries()[ at ].shortName;
    return IsValidShortName( hostName ) ? UpperAscii( hostName ) : MakeShortAlias( hostName, 1 );
}

std::string CDosFileSystem::FindFileIgnoringCase( const std::string & asked )
{
    std::string path = HostPathForm( asked ); // a host's own separators may come from its command line
    if ( IsHostFile( path ) )
        return path;
    size_t slash = path.rfind( '/' );
    std::string prefix = std::string::npos == slash ? std::string() : path.substr( 0, slash + 1 );
    const CFolderNames * names = NamesOf( prefix.empty() ? "./" : prefix );
    if ( !names )
        return "";
    for ( size_t at = names->ByFoldedName( UpperAscii( path.substr( prefix.size() ) ) ); CFolderNames::NoEntry != at;
          at = names->Entries()[ at ].nextSameFold )
    {
        std::string found = prefix + names->Entries()[ at ].hostName;
        if ( IsHostFile( found ) )
            return found;
    }
    return "";
}

bool CDosFileSystem::PlainFolders( uint8_t drive, const std::vector<std::string> & components )
{
    std::string folder = drives[ drive ].root;
    for ( const std::string & part : components )
    {
        const CFolderNames * names = NamesOf( folder );
        size_t at = names ? names->ByHostName( part ) : CFolderNames::NoEntry;
        if ( CFolderNames::NoEntry == at || !names->Entries()[ at ].IsPlain() )
            return false;
        folder += part;
        folder += '/';
    }
    return true;
}

DosResolvedPath CDosFileSystem::Resolve( const std::string & dosPath )
{
    DosResolvedPath result;
    std::string path = dosPath;
    std::replace( path.begin(), path.end(), '/', '\\' );
    if ( path.empty() )
        return result;

    std::vector<std::string> components;
    std::string rest = path;
    uint8_t drive = current;
    if ( path.size() >= 2 && ':' == path[ 1 ] )
    {
        drive = DriveOf( LetterOf( path[ 0 ] ) );
        rest = path.substr( 2 );
    }
    result.drive = drive;
    bool relative = rest.empty() || '\\' != rest[ 0 ];
    if ( relative )
        components = drives[ drive ].cwd;
    // Only a link on the way can lead out of the drive's folder: where the listings show none,
    // the path needs no following.
    bool plain = !relative || PlainFolders( drive, components );

    std::vector<std::string> parts = SplitDosPath( rest );
    bool folderExists = true;
    for ( size_t i = 0; i < parts.size(); i++ )
    {
        const std::string & part = parts[ i ];
        bool last = ( i + 1 == parts.size() );
        if ( "." == part )
            continue;
        if ( ".." == part )
        {
            if ( !components.empty() )
                components.pop_back();
            continue;
        }
        if ( last && DosDevice::None != DeviceForName( part ) )
        {
            result.device = DeviceForName( part );
            break;
        }
        if ( !IsHoldableNamePart( part ) )
        {
            result.holdable = false;
            return result;
        }
        std::string folder = HostFolder( drive, components );
        bool wildcards = last && HasWildcards( part );
        std::string hostName = wildcards ? part : HostNameOfDosName( part );
        FoundName found;
        if ( folderExists && !wildcards )
            found = Lookup( folder, hostName );
        if ( found.host.empty() )
        {
            // Nothing has that name; a name with wildcards was not looked for.
            found.host = wildcards ? part : WithoutTrailingDots( hostName );
            found.plain = !wildcards;
            if ( !last )
                folderExists = false;
        }
        else if ( !last && !( found.plain ? found.folder : IsHostFolder( folder + found.host ) ) )
            folderExists = false;
        plain = plain && found.plain;
        components.push_back( std::move( found.host ) );
    }

    result.folderExists = folderExists;
    result.components = components;
    if ( DosDevice::Null == result.device )
        result.hostPath = HostNullDevicePath();
    else if ( DosDevice::None == result.device )
    {
        result.hostPath = HostFolder( drive, components );
        if ( !components.empty() )
            result.hostPath.pop_back();
        if ( !plain && !StaysOnDrive( drive, result.hostPath ) )
        {
            // A link that leads out of the drive's folder is as if nothing were there.
            result.hostPath.clear();
            result.folderExists = false;
        }
    }
    return result;
}

std::string CDosFileSystem::CurrentDirectory( uint8_t letter )
{
    uint8_t drive = DriveOf( letter );
    std::string text;
    std::vector<std::string> walked;
    for ( const std::string & part : drives[ drive ].cwd )
    {
        AppendDosComponent( text, ShortNameOf( HostFolder( drive, walked ), part ) );
        walked.push_back( part );
    }
    return text;
}

uint16_t CDosFileSystem::ChangeDirectory( const std::string & dosPath )
{
    DosResolvedPath target = Resolve( dosPath );
    if ( target.hostPath.empty() || DosDevice::None != target.device || !target.folderExists )
        return 3;
    if ( !IsHostFolder( target.hostPath ) )
        return 3;
    drives[ target.drive ].cwd = target.components;
    return 0;
}

int CDosFileSystem::MakeDirectory( const std::string & hostPath )
{
    if ( int error = HostMakeFolder( hostPath ) )
        return error;
    Changed( hostPath );
    return 0;
}

int CDosFileSystem::RemoveDirectory( const std::string & hostPath )
{
    for ( uint8_t drive = 0; drive < DosDriveCount; drive++ )
        if ( !drives[ drive ].root.empty() &&
             ( hostPath + "/" == HostFolder( drive, drives[ drive ].cwd ) || hostPath + "/" == drives[ drive ].root ) )
            return EBUSY; // DOS refuses to remove a current directory and a drive's top
    if ( int error = HostRemoveFolder( hostPath ) )
        return error;
    Changed( hostPath );
    return 0;
}

int CDosFileSystem::DeleteFile( const std::string & hostPath )
{
    HostEntryStatus status;
    if ( !HostStatus( hostPath, false, status ) )
        return ENOENT;
    if ( HostEntryKind::Folder == status.kind )
        return EISDIR;
    if ( status.readOnly && HostEntryKind::File == status.kind )
        return EACCES; // read-only files cannot be deleted in DOS
    if ( int error = HostRemoveFile( hostPath ) )
        return error;
    Changed( hostPath );
    return 0;
}

int CDosFileSystem::RenameEntry( const std::string & from, const std::string & to )
{
    if ( !EntryExists( from ) )
        return ENOENT;
    if ( EntryExists( to ) && !HostIsCaseVariant( from, to ) )
        return EEXIST;
    if ( int error = HostRename( from, to ) )
        return error;
    Changed( from );
    Changed( to );
    return 0;
}

int CDosFileSystem::SetAttributes( const std::string & hostPath, uint8_t attributes )
{
    return HostSetAttributes( hostPath, attributes & DosAttributeReadOnly, attributes & DosAttributeHidden,
                              attributes & DosAttributeSystem, attributes & DosAttributeArchive );
}

DosFileInfo CDosFileSystem::Inspect( const std::string & hostPath )
{
    HostEntryStatus status;
    if ( hostPath.empty() || !HostStatus( hostPath, true, status ) )
        return DosFileInfo {};
    return InfoFromStatus( status );
}

uint16_t CDosFileSystem::Search( const std::string & dosPattern, std::vector<DosDirectoryEntry> & entries )
{
    entries.clear();
    std::string path = dosPattern;
    std::replace( path.begin(), path.end(), '/', '\\' );
    size_t cut = path.find_last_of( '\\' );
    if ( std::string::npos == cut && path.size() >= 2 && ':' == path[ 1 ] )
        cut = 1; // a drive alone: X:NAME
    std::string folderPart = std::string::npos == cut ? std::string() : path.substr( 0, cut + 1 );
    std::string pattern = std::string::npos == cut ? path : path.substr( cut + 1 );
    bool device = !HasWildcards( pattern ) && DosDevice::None != DeviceForName( pattern );
    if ( pattern.empty() || !( device || IsHoldableNamePart( pattern ) ) )
        return 3;

    DosResolvedPath resolved = Resolve( folderPart + "." );
    std::string folder = HostFolder( resolved.drive, resolved.components );
    const CFolderNames * names = NamesOf( folder );
    if ( !folderPart.empty() && ( !resolved.folderExists || resolved.hostPath.empty() || !names ) )
        return 3;

    // A device name without wildcards is found in every folder, as DOS finds it: COPY CON and
    // IF EXIST DIR\NUL rely on that.
    if ( device )
    {
        entries.push_back( DeviceEntry( pattern ) );
        return 0;
    }

    auto report = [ & ]( const std::string & name, const std::string & shortName, bool plain ) {
        std::string entryPath = folder + name;
        HostEntryStatus status;
        if ( !plain &&
             ( !HostStatus( entryPath, false, status ) ||
               ( HostEntryKind::Link == status.kind && !StaysOnDrive( resolved.drive, entryPath ) ) ) )
            return; // links out of the drive's folder and entries gone meanwhile
        if ( !HostStatus( entryPath, true, status ) )
            return; // dangling links, and entries gone meanwhile
        if ( HostEntryKind::Folder != status.kind && HostEntryKind::File != status.kind )
            return; // pipes, sockets and devices are nothing a DOS program could use
        entries.push_back( { shortName, name, InfoFromStatus( status ) } );
    };
    // "." and ".." come first, as DOS lists them; a drive's top has none.
    if ( !resolved.components.empty() )
        for ( const std::string dots : { ".", ".." } )
            if ( MatchesDosPattern( pattern, dots ) )
                report( dots, dots, true );
    if ( !names )
        return 0;
    std::vector<size_t> selected;
    SelectEntries( *names, pattern, selected );
    for ( size_t at : selected )
    {
        const FolderEntry & entry = names->Entries()[ at ];
        report( entry.hostName, entry.shortName, entry.IsPlain() );
    }
    return 0;
}

void CDosFileSystem::SelectEntries( const CFolderNames & names, const std::string & pattern, std::vector<size_t> & found )
{
    const std::vector<FolderEntry> & entries = names.Entries();
    std::string patternFields = ToPatternFields( pattern );
    if ( HasWildcards( pattern ) )
    {
        for ( size_t at = 0; at < entries.size(); at++ )
            if ( MatchesPatternFields( patternFields, entries[ at ].fields ) )
                found.push_back( at );
        return;
    }
    // A name without wildcards selects the entry with that 8.3 name and every host name that
    // is the name but for case.
    for ( size_t at = names.ByFoldedName( UpperAscii( HostNameOfDosName( pattern ) ) ); CFolderNames::NoEntry != at;
          at = entries[ at ].nextSameFold )
        found.push_back( at );
    size_t byShortName = names.ByShortName( NameOfFields( patternFields ) );
    if ( CFolderNames::NoEntry != byShortName && found.end() == std::find( found.begin(), found.end(), byShortName ) )
    {
        found.push_back( byShortName );
        std::sort( found.begin(), found.end() );
    }
}
