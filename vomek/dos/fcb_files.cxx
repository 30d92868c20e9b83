// Int 21h FCB functions that name a file: open (0Fh), close (10h), delete (13h), create (16h)
// and rename (17h); delete and rename also take "?" patterns, as DEL and REN use them. An FCB
// file is found by its NAME.EXT in the FCB table, never by anything kept in the FCB itself.

#include "cpu/i8086.hxx"
#include "dos/fcb.hxx"
#include "dos/fcb_matching.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21_services.hxx"
#include "dos/paths.hxx"
#include "host/dos_names.hxx"
#include "host/host_files.hxx"
#include "host/moxtrace.hxx"
#include "state/process_state.hxx"

#include <cerrno>
#include <cstring>

namespace
{
constexpr uint8_t FcbFailure = 0xff;
// The new name of a rename starts at byte 17 of the FCB (byte 16 is not part of it).
constexpr size_t RenameNewNameOffset = 17;

DOSFCB * CallersFcb() { return FcbAt( cpu.get_ds(), cpu.get_dx() ); }

// How an FCB name may reach a host path: open and create may reach the host's null device
// (for NUL and the devices with nothing behind them, as handles do); delete and rename never.
enum class FcbUse
{
    Open,
    Change,
};

// An FCB name on its drive (OnFcbDrive) resolved; nothing for a name with wildcards, which no
// single file has.
DosResolvedPath ResolveFcbName( const std::string & dosPath )
{
    return HasWildcards( dosPath ) ? DosResolvedPath {} : TranslateDOSPath( dosPath.c_str() );
}

// The host file a resolved FCB name stands for, or "" when no single file of its drive's current
// directory has that name (wildcards, CON, another device for a change, a name DOS could not
// hold).
std::string FcbHostPath( const DosResolvedPath & path, FcbUse use )
{
    bool reachable = DosDevice::None == path.device || ( FcbUse::Open == use && DosDevice::Null == path.device );
    return ( path.folderExists && reachable ) ? path.hostPath : "";
}

std::string FcbHostPath( const std::string & dosPath ) { return FcbHostPath( ResolveFcbName( dosPath ), FcbUse::Change ); }

// Drops the FCB table entry of that name, closing its file.
void ForgetFcbFile( const std::string & name )
{
    if ( FindFileEntryFromFileFCB( name ) )
        RemoveFileEntryFCB( name );
}

// `fp` is null for CON, whose records go to the console.
void AddFcbFile( const std::string & name, FILE * fp )
{
    FileEntry entry;
    entry.path = name;
    entry.fp = fp ? OwnStream( fp ) : nullptr;
    entry.device = fp ? StandardDevice::None : StandardDevice::Console;
    entry.mode = 2;
    entry.seg_process = g_currentPSP;
    g_fileEntriesFCB.push_back( std::move( entry ) );
    trace_all_open_files_fcb();
}

// How open and create differ: the host mode and their trace texts.
struct OpenKind
{
    const char * hostMode;
    const char * parseError;
    const char * opening; // with the name
    const char * failure; // with the name, the host error and its text
    const char * success;
    bool creates; // the file may be new in its folder
};

constexpr OpenKind FcbOpen = { "r+b",
                               "  ERROR: couldn't parse filename in FCB\n",
                               "  opening %s\n",
                               "  ERROR: file open using FCB of %s failed, error %d = %s\n",
                               "  file opened successfully\n",
                               false };
// "w+b" creates the file or truncates it.
constexpr OpenKind FcbCreate = { "w+b",
                                 "  ERROR: can't parse filename from FCB\n",
                                 "  creating '%s'\n",
                                 "  ERROR: file create using FCB of %s failed, error %d = %s\n",
                                 "  file created successfully\n",
                                 true };

// Opens or creates the FCB's file and sets the FCB up for record 0.
void OpenOrCreate( const OpenKind & kind )
{
    cpu.set_al( FcbFailure );
    DOSFCB * fcb = CallersFcb();
    if ( !fcb )
        return;
    if ( 0 == fcb->drive )
        fcb->drive = (uint8_t) ( get_current_drive() + 1 );
    std::string name;
    if ( !FcbFileName( fcb->name, name ) )
    {
        tracer.Trace( "%s", kind.parseError );
        return;
    }
    tracer.Trace( kind.opening, name.c_str() );
    ForgetFcbFile( name );
    FlushAllFiles();
    DosResolvedPath path = ResolveFcbName( OnFcbDrive( *fcb, name ) );
    bool console = DosDevice::Console == path.device;
    std::string hostPath = FcbHostPath( path, FcbUse::Open );
    FILE * fp = hostPath.empty() ? nullptr : HostOpenFile( hostPath, kind.hostMode );
    if ( !fp && !console )
    {
        int error = hostPath.empty() ? ENOENT : errno;
        tracer.Trace( kind.failure, name.c_str(), error, strerror( error ) );
        return;
    }
    tracer.Trace( "%s", kind.success );
    if ( fp && kind.creates )
        g_dosFileSystem.Changed( hostPath );
    DosFileInfo info = console ? DosFileInfo {} : g_dosFileSystem.Inspect( hostPath );
    fcb->curBlock = 0;
    fcb->recSize = DefaultRecordSize;
    fcb->fileSize = info.size;
    if ( info.exists )
    {
        fcb->date = info.dosDate;
        fcb->time = info.dosTime;
    }
    fcb->curRecord = 0;
    AddFcbFile( name, fp );
    cpu.set_al( 0 );
}

// Deletes one file: its open FCB table entry is closed first. `hostPathOf` gives the host file
// (or "" when there is none) once the name is no longer open.
template <typename HostPathOf> bool DeleteFcbFile( const std::string & name, HostPathOf hostPathOf )
{
    tracer.Trace( "  deleting '%s'\n", name.c_str() );
    if ( FindFileEntryFromFileFCB( name ) )
    {
        tracer.Trace( "  closing an open file before deleting it\n" );
        RemoveFileEntryFCB( name );
    }
    FlushAllFiles();
    std::string hostPath = hostPathOf();
    int error = hostPath.empty() ? ENOENT : g_dosFileSystem.DeleteFile( hostPath );
    if ( 0 != error )
    {
        tracer.Trace( "  ERROR: delete file failed, error %d = %s\n", error, strerror( error ) );
        return false;
    }
    tracer.Trace( "  delete successful\n" );
    return true;
}

// Renames one file; never replaces an existing one. An empty host path stands for no file.
bool RenameFcbFile( const std::string & from, const std::string & to )
{
    int error = ( from.empty() || to.empty() ) ? ENOENT : g_dosFileSystem.RenameEntry( from, to );
    if ( 0 != error )
    {
        tracer.Trace( "  ERROR: can't rename file, error %d = %s\n", error, strerror( error ) );
        return false;
    }
    tracer.Trace( "rename successful\n" );
    return true;
}

// Delete with "?" in the name, as DEL *.TMP uses it: every plain file of the FCB drive's current
// directory that the FCB search would report for the pattern. Read-only files are refused
// one by one, as a single delete refuses them.
bool DeleteMatchingFcbFiles( const DOSFCB & fcb, const std::string & pattern )
{
    tracer.Trace( "  deleting files matching '%s'\n", pattern.c_str() );
    FlushAllFiles();
    std::string folder = g_dosFileSystem.CurrentHostFolder( FcbDrive( fcb ) );
    bool deleted = false;
    for ( const DosDirectoryEntry & entry : FcbPlainFilesMatching( OnFcbDrive( fcb, pattern ) ) )
        deleted = DeleteFcbFile( entry.shortName, [ & ] { return folder + entry.hostName; } ) || deleted;
    if ( !deleted )
        tracer.Trace( "  ERROR: no file matching '%s' was deleted\n", pattern.c_str() );
    return deleted;
}

// Rename with "?" in either name, as REN *.OLD *.NEW uses it: each plain file the old name
// selects gets the new name formed from its own 8.3 name. A formed name that still holds a
// wildcard ("*" given as such) names no file and is refused.
bool RenameMatchingFcbFiles( const DOSFCB & fcb, const std::string & oldPattern, const uint8_t * newFields )
{
    tracer.Trace( "  renaming files matching '%s'\n", oldPattern.c_str() );
    FlushAllFiles();
    std::string folder = g_dosFileSystem.CurrentHostFolder( FcbDrive( fcb ) );
    bool renamed = false;
    for ( const DosDirectoryEntry & entry : FcbPlainFilesMatching( OnFcbDrive( fcb, oldPattern ) ) )
    {
        std::string fields = RenamedFcbFields( ToPatternFields( entry.shortName ), newFields );
        std::string newName;
        if ( !FcbFileName( reinterpret_cast<const uint8_t *>( fields.data() ), newName ) )
        {
            tracer.Trace( "  ERROR: can't parse new filename in FCB\n" );
            continue;
        }
        tracer.Trace( "rename old name '%s', new name '%s'\n", entry.shortName.c_str(), newName.c_str() );
        renamed = RenameFcbFile( folder + entry.hostName, FcbHostPath( OnFcbDrive( fcb, newName ) ) ) || renamed;
    }
    if ( !renamed )
        tracer.Trace( "  ERROR: no file matching '%s' was renamed\n", oldPattern.c_str() );
    return renamed;
}
} // namespace

void DosOpenFileFCB()
{
    OpenOrCreate( FcbOpen );
    if ( 0 == cpu.al() )
    {
        tracer.Trace( "  successfully opened file\n" );
        CallersFcb()->Trace();
    }
}

void DosCreateFileFCB()
{
    OpenOrCreate( FcbCreate );
    if ( 0 == cpu.al() )
        CallersFcb()->Trace();
}

void DosCloseFileFCB()
{
    cpu.set_al( FcbFailure );
    DOSFCB * fcb = CallersFcb();
    std::string name;
    if ( !fcb || !FcbFileName( fcb->name, name ) )
    {
        tracer.Trace( "  ERROR: file close is unable to parse filename from FCB\n" );
        return;
    }
    tracer.Trace( "  close file using FCB: '%s'\n", name.c_str() );
    if ( !FindFileEntryFromFileFCB( name ) )
    {
        tracer.Trace( "  ERROR: file close using FCB of a file that's not open\n" );
        return;
    }
    RemoveFileEntryFCB( name );
    cpu.set_al( 0 );
    tracer.Trace( "  successfully closed already open file\n" );
}

void DosDeleteFileFCB()
{
    cpu.set_al( FcbFailure );
    DOSFCB * fcb = CallersFcb();
    std::string name;
    if ( !fcb || !FcbFileName( fcb->name, name ) )
    {
        tracer.Trace( "  ERROR: couldn't parse filename in FCB\n" );
        return;
    }
    bool deleted = HasWildcards( name ) ? DeleteMatchingFcbFiles( *fcb, name )
                                        : DeleteFcbFile( name, [ & ] { return FcbHostPath( OnFcbDrive( *fcb, name ) ); } );
    if ( deleted )
        cpu.set_al( 0 );
}

void DosRenameFileFCB()
{
    cpu.set_al( FcbFailure );
    DOSFCB * fcb = CallersFcb();
    if ( !fcb )
        return;
    const uint8_t * newFields = reinterpret_cast<const uint8_t *>( fcb ) + RenameNewNameOffset;
    std::string oldName;
    std::string newName;
    if ( !FcbFileName( fcb->name, oldName ) )
    {
        tracer.Trace( "  ERROR: can't parse old filename in FCB\n" );
        return;
    }
    if ( !FcbFileName( newFields, newName ) )
    {
        tracer.Trace( "  ERROR: can't parse new filename in FCB\n" );
        return;
    }
    if ( HasWildcards( oldName ) || HasWildcards( newName ) )
    {
        if ( RenameMatchingFcbFiles( *fcb, oldName, newFields ) )
            cpu.set_al( 0 );
        return;
    }
    tracer.Trace( "rename old name '%s', new name '%s'\n", oldName.c_str(), newName.c_str() );
    FlushAllFiles();
    std::string from = FcbHostPath( OnFcbDrive( *fcb, oldName ) );
    std::string to = FcbHostPath( OnFcbDrive( *fcb, newName ) );
    if ( RenameFcbFile( from, to ) )
        cpu.set_al( 0 );
}
