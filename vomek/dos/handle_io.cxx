// Int 21h handle file I/O: create (also new and temporary files), open, close, read, write and
// seek. Every transfer between a file and DS:DX stays inside the emulated memory.

#include "bios/keyboard.hxx"
#include "bios/video.hxx"
#include "cpu/i8086.hxx"
#include "dos/console_output.hxx"
#include "dos/dos_errors.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21_services.hxx"
#include "dos/paths.hxx"
#include "frontend/globals.hxx"
#include "host/console_input.hxx"
#include "host/dos_names.hxx"
#include "host/mox_con.hxx"
#include "host/mox_os.hxx"
#include "host/moxtrace.hxx"
#include "machine/builtin_routines.hxx"
#include "machine/console_break.hxx"

#include <cerrno>
#include <cstring>

namespace
{
constexpr int TemporaryNameCount = 10000;

// How many of `count` bytes from DS:DX lie inside the emulated memory.
uint16_t ClampToMemory( uint16_t segment, uint16_t offset, uint16_t count )
{
    uint32_t start = i8086::flat_linear( segment, offset );
    return (uint16_t) std::min<uint32_t>( count, MemorySize - start );
}

bool IsAccessError( int error ) { return EACCES == error || EPERM == error || EISDIR == error || EROFS == error; }

// Files can be made only where a DOS program could name one.
bool CreatableName( const DosResolvedPath & path )
{
    return !path.hostPath.empty() && path.folderExists && !path.components.empty() &&
           !HasWildcards( path.components.back() );
}

void create_or_reset_file( const DosResolvedPath & path )
{
    if ( DosDevice::Console == path.device )
    {
        cpu.set_ax( 1 );
        SetDosSuccess();
        return;
    }
    int error = ENOENT;
    FILE * fp = nullptr;
    if ( DosDevice::Null == path.device ? path.folderExists : CreatableName( path ) )
    {
        fp = fopen( path.hostPath.c_str(), "w+b" );
        error = errno;
    }
    if ( !fp )
    {
        SetDosError( IsAccessError( error ) ? DosError::AccessDenied : DosError::FileNotFound );
        tracer.Trace( "  ERROR: create file failed with error %d = %s\n", error, strerror( error ) );
        return;
    }
    uint16_t handle = AddHandle( path.hostPath, OwnStream( fp ), 2 );
    cpu.set_ax( handle );
    SetDosSuccess();
    tracer.Trace( "  successfully created file and using new handle %04x\n", handle );
    trace_all_open_files();
    UpdateHandleMap();
}

int64_t StreamLength( FILE * fp )
{
    long position = ftell( fp );
    fseek( fp, 0, SEEK_END );
    long length = ftell( fp );
    fseek( fp, position, SEEK_SET );
    return length;
}

// Waits for the first byte (or the end of the input), then takes what is there without waiting,
// through the same reader the keyboard uses so that no byte goes astray between the two.
size_t ReadRedirectedBytes( uint8_t * buffer, uint16_t count )
{
    constexpr unsigned PollInterval_ms = 1;
    while ( !HostRedirectedInputAvailable() )
    {
        if ( HostRedirectedInputAtEof() )
            return 0;
        HostSleepMilliseconds( PollInterval_ms );
    }
    size_t got = 0;
    while ( got < count && HostRedirectedInputAvailable() )
    {
        int byte = redirected_getch();
        if ( byte < 0 )
            break;
        buffer[ got++ ] = (uint8_t) byte;
    }
    return got;
}

void ReadFromStandardInput()
{
    if ( !HostStdinIsConsole() )
    {
        // Redirected input is a file to DOS: its bytes as they are, no echo, no Ctrl-C check, 0
        // at the end. A byte the keyboard has already moved into the BIOS buffer comes first.
        uint16_t count = ClampToMemory( cpu.get_ds(), cpu.get_dx(), cpu.get_cx() );
        uint8_t * buffer = i8086::flat_address( cpu.get_ds(), cpu.get_dx() );
        size_t got = TakeBufferedKeysAsInput( buffer, count );
        if ( 0 == got && count > 0 )
            got = ReadRedirectedBytes( buffer, count );
        cpu.set_ax( (uint16_t) got );
        SetDosSuccess();
        tracer.Trace( "  read %u bytes from redirected standard input\n", (unsigned) got );
        return;
    }
    if ( g_use80xRowsMode )
        UpdateDisplay();
    BeginConsoleRead();
    invoke_assembler_routine( g_int21_3f_seg );
}

void WriteToStandardError( const uint8_t * data, uint16_t length )
{
    if ( g_use80xRowsMode )
    {
        WriteConsoleBytes( data, length );
        return;
    }
    fflush( stdout );
    fwrite( data, 1, length, stderr );
    fflush( stderr );
}

} // namespace

void DosCreateFile()
{
    std::string dosPath = ReadDosString( cpu.get_ds(), cpu.get_dx() );
    DosResolvedPath path = TranslateDOSPath( dosPath.c_str() );
    tracer.Trace( "  create file '%s'\n", path.hostPath.c_str() );
    FlushAllFiles();
    create_or_reset_file( path );
}

void DosCreateNewFile()
{
    std::string dosPath = ReadDosString( cpu.get_ds(), cpu.get_dx() );
    DosResolvedPath path = TranslateDOSPath( dosPath.c_str() );
    DosFileInfo info = g_dosFileSystem.Inspect( path.hostPath );
    if ( DosDevice::None == path.device && info.exists && !info.isFolder )
    {
        SetDosError( DosError::FileExists );
        tracer.Trace( "  file already exists, so failing this call\n" );
        return;
    }
    create_or_reset_file( path );
}

void DosCreateTemporaryFile()
{
    std::string dosFolder = ReadDosString( cpu.get_ds(), cpu.get_dx() );
    DosResolvedPath folder = TranslateDOSPath( dosFolder.empty() ? "." : dosFolder.c_str() );
    tracer.Trace( "  asked to create a temporary file in folder '%s'\n", folder.hostPath.c_str() );
    if ( !g_dosFileSystem.Inspect( folder.hostPath ).isFolder )
    {
        SetDosError( DosError::PathNotFound );
        tracer.Trace( "  error: path for temporary file isn't a folder\n" );
        return;
    }
    std::string hostFolder = folder.hostPath;
    if ( '/' != hostFolder.back() )
        hostFolder += '/';
    for ( int k = 0; k < TemporaryNameCount; k++ )
    {
        char name[ 16 ];
        snprintf( name, sizeof name, "KOVA%04d.TMP", k );
        if ( g_dosFileSystem.Inspect( hostFolder + name ).exists )
            continue;
        tracer.Trace( "  found an unused temp filename: '%s'\n", ( hostFolder + name ).c_str() );
        std::string dosName = dosFolder;
        if ( !dosName.empty() && '\\' != dosName.back() && '/' != dosName.back() && ':' != dosName.back() )
            dosName += '\\';
        dosName += name;
        uint32_t start = i8086::flat_linear( cpu.get_ds(), cpu.get_dx() );
        if ( start + dosName.size() + 1 > MemorySize )
            break;
        memcpy( memory + start, dosName.c_str(), dosName.size() + 1 );
        DosResolvedPath path = TranslateDOSPath( dosName.c_str() );
        create_or_reset_file( path );
        return;
    }
    SetDosError( DosError::FileNotFound );
    tracer.Trace( "  all out of temporary filenames :(\n" );
}

void DosOpenFile()
{
    std::string dosPath = ReadDosString( cpu.get_ds(), cpu.get_dx() );
    uint8_t mode = cpu.al() & 3;
    cpu.set_ax( 2 );
    if ( IsConsoleName( dosPath ) )
    {
        cpu.set_ax( 0 == mode ? 0 : 1 );
        SetDosSuccess();
        tracer.Trace( "  successfully using built-in handle %d for CON\n", cpu.get_ax() );
        return;
    }
    DosResolvedPath path = TranslateDOSPath( dosPath.c_str() );
    tracer.Trace( "  open file '%s'\n", path.hostPath.c_str() );
    if ( tracer.IsEnabled() )
        tracer.ShowBinaryData( (const uint8_t *) path.hostPath.c_str(), (int64_t) path.hostPath.size(), 4 );
    FlushAllFiles();
    DosFileInfo info = g_dosFileSystem.Inspect( path.hostPath );
    bool openable = DosDevice::Null == path.device ? path.folderExists : info.isFile;
    FILE * fp = openable ? fopen( path.hostPath.c_str(), 0 == mode ? "rb" : "r+b" ) : nullptr;
    if ( !fp )
    {
        int error = openable ? errno : ENOENT;
        SetDosError( DosError::FileNotFound );
        tracer.Trace( "  ERROR: open file sz failed with error %d = %s\n", error, strerror( error ) );
        return;
    }
    uint16_t handle = AddHandle( path.hostPath, OwnStream( fp ), mode );
    cpu.set_ax( handle );
    SetDosSuccess();
    tracer.Trace( "  successfully opened file, using new handle %04x\n", handle );
    trace_all_open_files();
    UpdateHandleMap();
}

void DosCloseFile()
{
    uint16_t handle = MapFileHandleCobolHack( cpu.get_bx() );
    trace_all_open_files();
    if ( FindFileEntryIndex( handle ) >= 0 )
    {
        std::shared_ptr<FILE> fp = RemoveFileEntry( handle );
        tracer.Trace( "  close file handle %04x, fp %p\n", handle, (void *) fp.get() );
        fp.reset();
        SetDosSuccess();
        UpdateHandleMap();
    }
    else if ( handle < BuiltInHandleCount )
    {
        SetDosSuccess();
        MarkBuiltInFree( handle );
        tracer.Trace( "  closed built-in handle %04x\n", handle );
    }
    else
    {
        SetDosError( DosError::InvalidHandle );
        tracer.Trace( "  ERROR: close file handle couldn't find handle %04x\n", handle );
    }
}

void DosReadFile()
{
    uint16_t handle = MapFileHandleCobolHack( cpu.get_bx() );
    uint16_t wanted = cpu.get_cx();
    tracer.Trace( "  handle %04x, mapped %04x, bytes %04x\n", cpu.get_bx(), handle, wanted );
    int index = FindFileEntryIndex( handle );
    if ( index >= 0 && g_fileEntries[ index ].fp )
    {
        FILE * fp = g_fileEntries[ index ].fp.get();
        uint16_t ds = cpu.get_ds(), dx = cpu.get_dx();
        tracer.Trace( "  read from file using handle %u, %04x bytes at address %02x:%02x. offset just beyond: %02x\n",
                      handle, wanted, ds, dx, (unsigned) ( dx + wanted ) );
        SetDosSuccess();
        cpu.set_ax( 0 );
        fseek( fp, 0, SEEK_CUR );
        int64_t position = ftell( fp );
        int64_t length = StreamLength( fp );
        if ( position >= length )
        {
            tracer.Trace( "  ERROR: attempt to read beyond the end of file\n" );
            return;
        }
        uint16_t n = (uint16_t) std::min<int64_t>( wanted, length - position );
        n = ClampToMemory( ds, dx, n );
        uint8_t * buffer = i8086::flat_address( ds, dx );
        memset( buffer, 0, n );
        size_t got = fread( buffer, 1, n, fp );
        if ( got > 0 )
        {
            cpu.set_ax( (uint16_t) got );
            tracer.Trace( "  successfully read %u == %04x bytes\n", (unsigned) got, (unsigned) got );
            if ( tracer.IsEnabled() )
                tracer.ShowBinaryData( buffer, (int64_t) got, 4 );
        }
        else
            tracer.Trace( "  ERROR: failed to read fp %p, error %d = %s\n", (void *) fp, errno, strerror( errno ) );
        return;
    }
    if ( index < 0 && handle >= BuiltInHandleCount )
    {
        SetDosError( DosError::InvalidHandle );
        tracer.Trace( "  ERROR: read from file handle couldn't find handle %04x\n", handle );
    }
    else if ( 0 == DeviceOfHandle( index, handle ) )
        ReadFromStandardInput();
    else
    {
        cpu.set_carry( true );
        tracer.Trace( "  attempt to read from output handle %04x\n", handle );
    }
}

void DosWriteFile()
{
    SetDosSuccess();
    uint16_t handle = MapFileHandleCobolHack( cpu.get_bx() );
    uint16_t count = ClampToMemory( cpu.get_ds(), cpu.get_dx(), cpu.get_cx() );
    const uint8_t * data = i8086::flat_address( cpu.get_ds(), cpu.get_dx() );
    tracer.Trace( "  handle %04x, mapped %04x, bytes %04x\n", cpu.get_bx(), handle, cpu.get_cx() );
    int index = FindFileEntryIndex( handle );
    if ( index >= 0 && g_fileEntries[ index ].fp )
    {
        FILE * fp = g_fileEntries[ index ].fp.get();
        tracer.Trace( "  write file using handle, %04x bytes at address %p\n", count, (const void *) data );
        cpu.set_ax( 0 );
        fseek( fp, 0, SEEK_CUR );
        if ( 0 == count || 1 == fwrite( data, count, 1, fp ) )
        {
            cpu.set_ax( count );
            tracer.Trace( "  successfully wrote %u bytes\n", count );
        }
        else
            tracer.Trace( "  ERROR: attempt to write to file failed, error %d = %s\n", errno, strerror( errno ) );
        return;
    }
    if ( index < 0 && handle >= BuiltInHandleCount )
    {
        SetDosError( DosError::InvalidHandle );
        tracer.Trace( "  ERROR: write to file handle couldn't find handle %04x\n", handle );
        return;
    }
    cpu.set_ax( count );
    uint16_t device = DeviceOfHandle( index, handle );
    if ( DOS_HANDLE_INVALID == device )
        tracer.Trace( "attempt to write to closed handle %04x\n", handle );
    else if ( 0 == device )
        tracer.Trace( "  write to stdin seems odd -- was the real file closed previously?\n" );
    else if ( 1 == device )
        WriteConsoleBytes( data, count );
    else if ( 2 == device )
        WriteToStandardError( data, count );
}

void DosSeekFile()
{
    uint16_t handle = MapFileHandleCobolHack( cpu.get_bx() );
    int32_t offset = (int32_t) ( ( (uint32_t) cpu.get_cx() << 16 ) | cpu.get_dx() );
    tracer.Trace( "  move file pointer; original handle %04x, mapped handle %04x, offset %d\n", cpu.get_bx(), handle, offset );
    int index = FindFileEntryIndex( handle );
    if ( ( index < 0 && handle < BuiltInHandleCount ) || ( index >= 0 && DOS_HANDLE_INVALID != g_fileEntries[ index ].device ) )
    {
        SetDosSuccess();   // devices have no position
        return;
    }
    if ( index < 0 || !g_fileEntries[ index ].fp )
    {
        SetDosError( DosError::InvalidHandle );
        tracer.Trace( "  ERROR: move file pointer file handle couldn't find handle %04x\n", handle );
        return;
    }
    uint8_t origin = cpu.al();
    if ( origin > 2 )
    {
        SetDosError( DosError::InvalidFunction );
        tracer.Trace( "  ERROR: move file pointer file handle has invalid mode/origin %u\n", origin );
        return;
    }
    static const char * const originNames[] = { "beginning", "current", "end" };
    static const int whence[] = { SEEK_SET, SEEK_CUR, SEEK_END };
    FILE * fp = g_fileEntries[ index ].fp.get();
    tracer.Trace( "  move file pointer using handle %04x to %d bytes from %s\n", handle, offset, originNames[ origin ] );
    tracer.Trace( "  file size is %u, current offset is %u\n", (unsigned) StreamLength( fp ), (unsigned) ftell( fp ) );
    if ( 0 != fseek( fp, offset, whence[ origin ] ) )
    {
        SetDosError( DosError::InvalidFunction );   // a position before the start of the file
        tracer.Trace( "  ERROR: can't move file pointer, error %d = %s\n", errno, strerror( errno ) );
        return;
    }
    uint32_t position = (uint32_t) ftell( fp );
    cpu.set_dx( (uint16_t) ( position >> 16 ) );
    cpu.set_ax( (uint16_t) position );
    SetDosSuccess();
    tracer.Trace( "  updated file offset is %u\n", position );
}
