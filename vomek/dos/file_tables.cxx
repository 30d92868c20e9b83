#include "dos/file_tables.hxx"

#include "cpu/i8086.hxx"
#include "dos/int21.hxx"
#include "dos/psp_fields.hxx"
#include "host/dos_names.hxx"
#include "host/moxtrace.hxx"
#include "state/process_state.hxx"

#include <cstring>

// Table bytes hold indexes into this vector, so a closed entry is blanked in place and not erased;
// erasing would renumber the others.
std::vector<FileEntry> g_fileEntries;
// Entries here are erased on removal, so an index is good only until the next removal.
std::vector<FileEntry> g_fileEntriesFCB;

namespace
{
const char * ModeName( uint8_t mode )
{
    static const char * const names[] = { "read-only", "write-only", "read/write", "invalid" };
    return names[ mode & 3 ];
}

// `heading` takes the count; `line` takes index, stream, references, mode, process and path, in
// that order. Free slots are skipped in the handle table, but FCB entries are all listed because
// their reference count does not mark them as free.
void TraceEntries( const std::vector<FileEntry> & entries, const char * heading, const char * line )
{
    tracer.Trace( heading, (int) entries.size() );
    for ( size_t i = 0; i < entries.size(); i++ )
    {
        const FileEntry & e = entries[ i ];
        if ( &entries == &g_fileEntriesFCB || e.references > 0 )
            tracer.Trace( line, (int) i, (void *) e.fp.get(), e.references, ModeName( e.mode ), e.seg_process, e.path.c_str() );
    }
}

int FindFcbIndex( const std::string & name )
{
    for ( size_t i = 0; i < g_fileEntriesFCB.size(); i++ )
        if ( EqualsIgnoringCase( g_fileEntriesFCB[ i ].path, name ) )
            return (int) i;
    return -1;
}

uint16_t TableSize( uint16_t psp ) { return i8086::mword( psp, PspOffset::HandleArraySize ); }

// The open entry a table byte names, or null.
FileEntry * EntryNamed( uint8_t number )
{
    // ClosedHandle fails the size test by itself: the table holds at most 255 entries, so the
    // highest number is FEh.
    if ( number >= g_fileEntries.size() || 0 == g_fileEntries[ number ].references )
        return nullptr;
    return &g_fileEntries[ number ];
}

// Finds the lowest free handle. A byte that names a free or nonexistent entry counts as closed
// too, not just FFh.
int FirstClosedHandle( uint16_t psp )
{
    for ( uint16_t h = 0; h < TableSize( psp ); h++ )
    {
        uint8_t * slot = JobFileTableByte( psp, h );
        if ( !slot )
            break;
        if ( !EntryNamed( *slot ) )
            return h;
    }
    return -1;
}

// The program's own 20 bytes in its PSP, all closed.
void UseOwnTable( uint16_t psp )
{
    // Size and pointer must be set before the loop, because JobFileTableByte reads both to find
    // the bytes to clear.
    i8086::setmword( psp, PspOffset::HandleArraySize, PspFileHandleCount );
    i8086::setmword( psp, PspOffset::HandleArrayPointer, PspOffset::FileHandles );
    i8086::setmword( psp, (uint16_t) ( PspOffset::HandleArrayPointer + 2 ), psp );
    for ( uint16_t h = 0; h < PspFileHandleCount; h++ )
        if ( uint8_t * slot = JobFileTableByte( psp, h ) )
            *slot = ClosedHandle;
}

void Release( uint8_t number )
{
    FileEntry & entry = g_fileEntries[ number ];
    if ( 0 == --entry.references )
        entry = FileEntry(); // closes the stream
}
} // namespace

uint8_t * JobFileTableByte( uint16_t psp, uint16_t handle )
{
    if ( handle >= TableSize( psp ) )
        return nullptr;
    uint16_t offset = i8086::mword( psp, PspOffset::HandleArrayPointer );
    uint16_t segment = i8086::mword( psp, (uint16_t) ( PspOffset::HandleArrayPointer + 2 ) );
    // The handle is added to the linear address, not to the offset: 1000:0018 with handle 3 gives
    // 1001Bh.
    uint32_t linear = i8086::flat_linear( segment, offset ) + handle;
    return linear < MemorySize ? memory + linear : nullptr;
}

int EntryIndexOfHandle( uint16_t handle )
{
    uint8_t * slot = JobFileTableByte( g_currentPSP, handle );
    return slot && EntryNamed( *slot ) ? *slot : -1;
}

// The pointer goes into g_fileEntries, so an OpenHandle that grows the vector can leave it
// dangling.
FileEntry * EntryOfHandle( uint16_t handle )
{
    int index = EntryIndexOfHandle( handle );
    return index < 0 ? nullptr : &g_fileEntries[ (size_t) index ];
}

int OpenHandle( FileEntry entry )
{
    // Both limits are checked before anything is stored, so a failed open leaves the two tables as
    // they were.
    int handle = FirstClosedHandle( g_currentPSP );
    if ( handle < 0 )
        return -1;
    size_t number = 0;
    while ( number < g_fileEntries.size() && g_fileEntries[ number ].references > 0 )
        number++;
    if ( number >= OpenFileLimit )
        return -1;
    if ( number == g_fileEntries.size() )
        g_fileEntries.emplace_back();
    // Whatever the caller put in these two fields is replaced; a new entry starts with one handle,
    // owned by the running program.
    entry.references = 1;
    entry.seg_process = g_currentPSP;
    g_fileEntries[ number ] = std::move( entry );
    *JobFileTableByte( g_currentPSP, (uint16_t) handle ) = (uint8_t) number;
    return handle;
}

bool CloseHandle( uint16_t psp, uint16_t handle )
{
    uint8_t * slot = JobFileTableByte( psp, handle );
    if ( !slot || !EntryNamed( *slot ) )
        return false;
    // The byte is still needed as the entry number here, so it is marked closed only afterwards.
    Release( *slot );
    *slot = ClosedHandle;
    return true;
}

int DuplicateHandle( uint16_t source )
{
    int number = EntryIndexOfHandle( source );
    if ( number < 0 )
        return -2;
    int handle = FirstClosedHandle( g_currentPSP );
    if ( handle < 0 )
        return -1;
    // Only the count changes; seg_process still names the program that opened the entry.
    g_fileEntries[ (size_t) number ].references++;
    *JobFileTableByte( g_currentPSP, (uint16_t) handle ) = (uint8_t) number;
    return handle;
}

bool ForceDuplicateHandle( uint16_t source, uint16_t target )
{
    int number = EntryIndexOfHandle( source );
    uint8_t * slot = JobFileTableByte( g_currentPSP, target );
    if ( number < 0 || !slot )
        return false;
    g_fileEntries[ (size_t) number ].references++; // first, so that source == target survives
    CloseHandle( g_currentPSP, target );
    *slot = (uint8_t) number;
    return true;
}

void InheritHandles( uint16_t parentPsp, uint16_t childPsp )
{
    // The child's table must exist, all closed, before the loop; handles that are not inherited
    // then need no further work.
    UseOwnTable( childPsp );
    for ( uint16_t h = 0; h < PspFileHandleCount; h++ )
    {
        uint8_t * from = JobFileTableByte( parentPsp, h );
        FileEntry * entry = from ? EntryNamed( *from ) : nullptr;
        uint8_t * to = JobFileTableByte( childPsp, h );
        if ( to && entry && entry->inheritable )
        {
            entry->references++;
            *to = *from;
        }
    }
}

void CloseAllHandles( uint16_t psp )
{
    for ( uint16_t h = 0; h < TableSize( psp ); h++ )
    {
        uint8_t * slot = JobFileTableByte( psp, h );
        if ( !slot )
            break;
        if ( FileEntry * entry = EntryNamed( *slot ) )
        {
            tracer.Trace( "  closing file an app leaked: '%s', handle %04x\n", entry->path.c_str(), h );
            CloseHandle( psp, h );
        }
    }
}

void OpenStandardDevices( uint16_t psp )
{
    static const StandardDevice devices[ StandardHandleCount ] = {
        StandardDevice::Input, StandardDevice::Output, StandardDevice::Error, StandardDevice::Aux, StandardDevice::Printer,
    };
    // OpenHandle works on the running program, so `psp` takes that place for the loop and the old
    // value is put back after it.
    uint16_t saved = g_currentPSP;
    g_currentPSP = psp;
    UseOwnTable( psp );
    for ( StandardDevice device : devices )
    {
        FileEntry entry;
        entry.device = device;
        OpenHandle( std::move( entry ) );
    }
    g_currentPSP = saved;
}

bool StandardInputReadsHostInput()
{
    // Follows what handle 0 names now, so closing it or forcing a file onto it turns the answer to
    // false.
    const FileEntry * entry = EntryOfHandle( 0 );
    return entry && StandardDevice::Input == entry->device;
}

// Devices opened at start-up have an empty path, so an empty name would find one of them;
// DosDeleteFile rules that out before calling.
int FindFileEntryFromPath( const std::string & name )
{
    for ( size_t i = 0; i < g_fileEntries.size(); i++ )
        if ( g_fileEntries[ i ].references > 0 && EqualsIgnoringCase( g_fileEntries[ i ].path, name ) )
            return (int) i;
    return -1;
}

FileEntry * FindFileEntryFromFileFCB( const std::string & name )
{
    int i = FindFcbIndex( name );
    return i < 0 ? nullptr : &g_fileEntriesFCB[ i ];
}

int FindFileEntryIndexByProcessFCB( uint16_t psp )
{
    for ( size_t i = 0; i < g_fileEntriesFCB.size(); i++ )
        if ( g_fileEntriesFCB[ i ].seg_process == psp )
            return (int) i;
    return -1;
}

std::shared_ptr<FILE> RemoveFileEntryFCB( const std::string & name )
{
    int i = FindFcbIndex( name );
    if ( i < 0 )
    {
        tracer.Trace( "  ERROR: could not remove fcb file entry for name '%s'\n", name.c_str() );
        return nullptr;
    }
    // This copy keeps the stream open past the erase; it closes when the last holder lets go.
    std::shared_ptr<FILE> fp = g_fileEntriesFCB[ i ].fp;
    g_fileEntriesFCB.erase( g_fileEntriesFCB.begin() + i );
    return fp;
}

bool AnyOpenFileNameEndsWith( const char * suffix )
{
    std::string tail( suffix );
    // The length test comes first because a path shorter than the suffix would make the
    // subtraction wrap and substr throw.
    for ( const FileEntry & e : g_fileEntries )
        if ( e.references > 0 && e.path.size() >= tail.size() &&
             EqualsIgnoringCase( e.path.substr( e.path.size() - tail.size() ), tail ) )
            return true;
    return false;
}

void trace_all_open_files()
{
    if ( !tracer.IsEnabled() )
        return;
    // Each handle prints three characters: a 15-character prefix plus 20 * 3 and the terminator is
    // 76, within the 82 bytes. Handles from 20 up are not shown.
    char line[ 20 + PspFileHandleCount * 3 + 2 ] = "    handlemap: ";
    size_t used = strlen( line );
    for ( uint16_t h = 0; h < PspFileHandleCount; h++ )
    {
        const uint8_t * slot = JobFileTableByte( g_currentPSP, h );
        used += (size_t) snprintf( line + used, sizeof line - used, "%02x ", slot ? *slot : ClosedHandle );
    }
    tracer.Trace( "%s\n", line );
    TraceEntries( g_fileEntries, "  all files, count %d:\n",
                  "    file entry %d, fp %p, references %u, mode %s, process %u, path %s\n" );
}

void trace_all_open_files_fcb()
{
    if ( tracer.IsEnabled() )
        TraceEntries( g_fileEntriesFCB, "  all fcb files, count %d:\n",
                      "    fcb file entry %d, fp %p, handle %u, mode %s, process %u, path %s\n" );
}

// A null argument makes the C library flush all open output streams, FCB files included.
void FlushAllFiles() { fflush( nullptr ); }

std::shared_ptr<FILE> OwnStream( FILE * fp )
{
    return std::shared_ptr<FILE>( fp, []( FILE * f ) {
        if ( f )
            fclose( f );
    } );
}

// Table bytes in emulated memory are left alone; with the vector empty, EntryNamed treats each of
// them as closed.
void ResetFileTables()
{
    g_fileEntries.clear();
    g_fileEntriesFCB.clear();
}
