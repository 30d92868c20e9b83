#include "dos/file_tables.hxx"

#include "cpu/i8086.hxx"
#include "dos/int21.hxx"
#include "dos/psp_fields.hxx"
#include "frontend/globals.hxx"
#include "host/dos_names.hxx"
#include "host/moxtrace.hxx"

#include <algorithm>
#include <cstring>

std::vector<FileEntry> g_fileEntries;
std::vector<FileEntry> g_fileEntriesFCB;
uint16_t g_builtInHandles[ BuiltInHandleCount ] = { 0, 1, 2, 3, 4 };

namespace
{
bool compare_file_entries( const FileEntry & a, const FileEntry & b ) { return a.handle < b.handle; }

const char * ModeName( uint8_t mode )
{
    static const char * const names[] = { "read-only", "write-only", "read/write", "invalid" };
    return names[ mode & 3 ];
}

void TraceEntries( const std::vector<FileEntry> & entries, const char * heading, const char * line )
{
    tracer.Trace( heading, (int) entries.size() );
    for ( size_t i = 0; i < entries.size(); i++ )
    {
        const FileEntry & e = entries[ i ];
        tracer.Trace( line, (int) i, (void *) e.fp.get(), e.handle, ModeName( e.mode ), e.seg_process, e.path.c_str() );
    }
}

int FindFcbIndex( const std::string & name )
{
    for ( size_t i = 0; i < g_fileEntriesFCB.size(); i++ )
        if ( EqualsIgnoringCase( g_fileEntriesFCB[ i ].path, name ) )
            return (int) i;
    return -1;
}
} // namespace

void SortFileHandles() { std::sort( g_fileEntries.begin(), g_fileEntries.end(), compare_file_entries ); }

uint16_t FindFirstFreeFileHandle()
{
    for ( uint16_t h = 0; h < BuiltInHandleCount; h++ )
        if ( DOS_HANDLE_INVALID == g_builtInHandles[ h ] )
            return h;
    SortFileHandles();
    uint16_t candidate = BuiltInHandleCount;
    for ( const FileEntry & e : g_fileEntries )
        if ( e.handle == candidate )
            candidate++;
    return candidate;
}

void MarkBuiltInBusy( uint16_t h )
{
    if ( h < BuiltInHandleCount )
        g_builtInHandles[ h ] = h;
}

void MarkBuiltInFree( uint16_t h )
{
    if ( h >= BuiltInHandleCount )
        return;
    *i8086::flat_address( g_currentPSP, PspOffset::BuiltInClosed ) |= (uint8_t) ( 1 << h );
    g_builtInHandles[ h ] = DOS_HANDLE_INVALID;
}

void AddFileEntry( FileEntry entry )
{
    MarkBuiltInBusy( entry.handle );
    g_fileEntries.push_back( std::move( entry ) );
    SortFileHandles();
}

uint16_t AddHandle( const std::string & hostPath, std::shared_ptr<FILE> fp, uint8_t mode, uint16_t handle, uint16_t device )
{
    FileEntry entry;
    entry.path = hostPath;
    entry.fp = std::move( fp );
    entry.device = device;
    entry.handle = handle;
    entry.mode = mode;
    entry.seg_process = g_currentPSP;
    AddFileEntry( std::move( entry ) );
    return handle;
}

uint16_t DeviceOfHandle( int index, uint16_t handle )
{
    return index >= 0 ? g_fileEntries[ index ].device : g_builtInHandles[ handle ];
}

bool StandardInputReadsHostInput() { return 0 == DeviceOfHandle( FindFileEntryIndex( 0 ), 0 ); }

int FindFileEntryIndex( uint16_t h )
{
    for ( size_t i = 0; i < g_fileEntries.size(); i++ )
        if ( g_fileEntries[ i ].handle == h )
            return (int) i;
    return -1;
}

FILE * FindFileEntry( uint16_t h )
{
    int i = FindFileEntryIndex( h );
    if ( i < 0 )
    {
        tracer.Trace( "  NOTICE: could not find file entry for handle %04x\n", h );
        return nullptr;
    }
    return g_fileEntries[ i ].fp.get();
}

const char * FindFileEntryPath( uint16_t h )
{
    int i = FindFileEntryIndex( h );
    if ( i < 0 )
    {
        tracer.Trace( "  NOTICE: could not find file entry path for handle %04x\n", h );
        return nullptr;
    }
    return g_fileEntries[ i ].path.c_str();
}

int FindFileEntryIndexByProcess( uint16_t psp )
{
    for ( size_t i = 0; i < g_fileEntries.size(); i++ )
        if ( g_fileEntries[ i ].seg_process == psp )
            return (int) i;
    return -1;
}

int FindFileEntryFromPath( const std::string & name )
{
    for ( size_t i = 0; i < g_fileEntries.size(); i++ )
        if ( EqualsIgnoringCase( g_fileEntries[ i ].path, name ) )
            return (int) i;
    return -1;
}

std::shared_ptr<FILE> RemoveFileEntry( uint16_t h )
{
    int i = FindFileEntryIndex( h );
    if ( i < 0 )
    {
        tracer.Trace( "  ERROR: could not remove file entry for handle %04x\n", h );
        return nullptr;
    }
    std::shared_ptr<FILE> fp = g_fileEntries[ i ].fp;
    g_fileEntries.erase( g_fileEntries.begin() + i );
    MarkBuiltInFree( h );
    return fp;
}

FILE * FindFileEntryFromFileFCB( const std::string & name )
{
    int i = FindFcbIndex( name );
    return i < 0 ? nullptr : g_fileEntriesFCB[ i ].fp.get();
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
    std::shared_ptr<FILE> fp = g_fileEntriesFCB[ i ].fp;
    g_fileEntriesFCB.erase( g_fileEntriesFCB.begin() + i );
    return fp;
}

void UpdateHandleMap()
{
    uint8_t * map = i8086::flat_address( g_currentPSP, PspOffset::FileHandles );
    std::fill( map + BuiltInHandleCount, map + PspFileHandleCount, (uint8_t) 0xff );
    size_t shown = std::min<size_t>( g_fileEntries.size(), PspFileHandleCount );
    for ( size_t i = 0; i < shown; i++ )
        if ( g_fileEntries[ i ].handle < PspFileHandleCount )
            map[ g_fileEntries[ i ].handle ] = (uint8_t) g_fileEntries[ i ].handle;
    if ( !tracer.IsEnabled() )
        return;
    char line[ 20 + PspFileHandleCount * 3 + 2 ] = "    handlemap: ";
    size_t used = strlen( line );
    for ( int i = 0; i < PspFileHandleCount; i++ )
        used += (size_t) snprintf( line + used, sizeof line - used, "%02x ", map[ i ] );
    tracer.Trace( "%s\n", line );
}

uint16_t MapFileHandleCobolHack( uint16_t h )
{
    std::string app( g_acApp );
    if ( app.size() < 9 || !EqualsIgnoringCase( app.substr( app.size() - 9 ), "cobol.exe" ) )
        return h;
    int i = FindFileEntryIndex( h );
    if ( i >= 0 && g_fileEntries[ i ].fp )
        return h;
    if ( 19 == h )
        return *i8086::flat_address( g_currentPSP, (uint16_t) ( PspOffset::FileHandles + 19 ) );
    return h;
}

bool AnyOpenFileNameEndsWith( const char * suffix )
{
    std::string tail( suffix );
    for ( const FileEntry & e : g_fileEntries )
        if ( e.path.size() >= tail.size() && EqualsIgnoringCase( e.path.substr( e.path.size() - tail.size() ), tail ) )
            return true;
    return false;
}

void trace_all_open_files()
{
    if ( !tracer.IsEnabled() )
        return;
    char line[ 200 ] = "  built-in handle map: ";
    size_t used = strlen( line );
    for ( uint16_t h = 0; h < BuiltInHandleCount; h++ )
        used += (size_t) snprintf( line + used, sizeof line - used, " %04x => %04x, ", h, g_builtInHandles[ h ] );
    tracer.Trace( "%s\n", line );
    TraceEntries( g_fileEntries, "  all files, count %d:\n", "    file entry %d, fp %p, handle %u, mode %s, process %u, path %s\n" );
}

void trace_all_open_files_fcb()
{
    if ( tracer.IsEnabled() )
        TraceEntries( g_fileEntriesFCB, "  all fcb files, count %d:\n",
                      "    fcb file entry %d, fp %p, handle %u, mode %s, process %u, path %s\n" );
}

void FlushAllFiles() { fflush( nullptr ); }

std::shared_ptr<FILE> OwnStream( FILE * fp )
{
    return std::shared_ptr<FILE>( fp, []( FILE * f ) { if ( f ) fclose( f ); } );
}

void ResetFileTables()
{
    g_fileEntries.clear();
    g_fileEntriesFCB.clear();
    for ( uint16_t h = 0; h < BuiltInHandleCount; h++ )
        g_builtInHandles[ h ] = h;
}
