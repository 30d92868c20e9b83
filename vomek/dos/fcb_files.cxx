// Int 21h FCB functions that name a file: open (0Fh), close (10h), delete (13h), create (16h)
// and rename (17h). An FCB file is found by its NAME.EXT in the FCB table, never by anything
// kept in the FCB itself.

#include "cpu/i8086.hxx"
#include "dos/fcb.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21_services.hxx"
#include "dos/paths.hxx"
#include "frontend/globals.hxx"
#include "host/dos_names.hxx"
#include "host/moxtrace.hxx"

#include <cerrno>
#include <cstring>

namespace
{
constexpr uint8_t FcbFailure = 0xff;
// The new name of a rename starts at byte 17 of the FCB (byte 16 is not part of it).
constexpr size_t RenameNewNameOffset = 17;

DOSFCB * CallersFcb() { return FcbAt( cpu.get_ds(), cpu.get_dx() ); }

// The host file an FCB name stands for, or "" when no single file of the current directory can
// have that name (wildcards, devices, a missing folder).
std::string FcbHostPath( const std::string & name )
{
    if ( HasWildcards( name ) )
        return "";
    DosResolvedPath path = TranslateDOSPath( name.c_str() );
    return ( path.folderExists && DosDevice::None == path.device ) ? path.hostPath : "";
}

// Drops the FCB table entry of that name, closing its file.
void ForgetFcbFile( const std::string & name )
{
    if ( FindFileEntryFromFileFCB( name ) )
        RemoveFileEntryFCB( name );
}

void AddFcbFile( const std::string & name, FILE * fp )
{
    FileEntry entry;
    entry.path = name;
    entry.fp = OwnStream( fp );
    entry.handle = 0;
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
    const char * opening;   // with the name
    const char * failure;   // with the name, the host error and its text
    const char * success;
};

constexpr OpenKind FcbOpen = { "r+b", "  ERROR: couldn't parse filename in FCB\n", "  opening %s\n",
                               "  ERROR: file open using FCB of %s failed, error %d = %s\n", "  file opened successfully\n" };
// "w+b" creates the file or truncates it.
constexpr OpenKind FcbCreate = { "w+b", "  ERROR: can't parse filename from FCB\n", "  creating '%s'\n",
                                 "  ERROR: file create using FCB of %s failed, error %d = %s\n", "  file created successfully\n" };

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
    std::string hostPath = FcbHostPath( name );
    FILE * fp = hostPath.empty() ? nullptr : fopen( hostPath.c_str(), kind.hostMode );
    if ( !fp )
    {
        int error = hostPath.empty() ? ENOENT : errno;
        tracer.Trace( kind.failure, name.c_str(), error, strerror( error ) );
        return;
    }
    tracer.Trace( "%s", kind.success );
    DosFileInfo info = g_dosFileSystem.Inspect( hostPath );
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
    tracer.Trace( "  deleting '%s'\n", name.c_str() );
    if ( FindFileEntryFromFileFCB( name ) )
    {
        tracer.Trace( "  closing an open file before deleting it\n" );
        RemoveFileEntryFCB( name );
    }
    FlushAllFiles();
    std::string hostPath = FcbHostPath( name );
    int error = hostPath.empty() ? ENOENT : g_dosFileSystem.DeleteFile( hostPath );
    if ( 0 != error )
    {
        tracer.Trace( "  ERROR: delete file failed, error %d = %s\n", error, strerror( error ) );
        return;
    }
    cpu.set_al( 0 );
    tracer.Trace( "  delete successful\n" );
}

void DosRenameFileFCB()
{
    cpu.set_al( FcbFailure );
    DOSFCB * fcb = CallersFcb();
    if ( !fcb )
        return;
    const uint8_t * raw = reinterpret_cast<const uint8_t *>( fcb );
    std::string oldName;
    std::string newName;
    if ( !FcbFileName( fcb->name, oldName ) )
    {
        tracer.Trace( "  ERROR: can't parse old filename in FCB\n" );
        return;
    }
    if ( !FcbFileName( raw + RenameNewNameOffset, newName ) )
    {
        tracer.Trace( "  ERROR: can't parse new filename in FCB\n" );
        return;
    }
    tracer.Trace( "rename old name '%s', new name '%s'\n", oldName.c_str(), newName.c_str() );
    FlushAllFiles();
    std::string from = FcbHostPath( oldName );
    std::string to = FcbHostPath( newName );
    int error = ( from.empty() || to.empty() ) ? ENOENT : g_dosFileSystem.RenameEntry( from, to );
    if ( 0 != error )
    {
        tracer.Trace( "  ERROR: can't rename file, error %d = %s\n", error, strerror( error ) );
        return;
    }
    cpu.set_al( 0 );
    tracer.Trace( "rename successful\n" );
}
