// Int 21h handle file I/O: create (also new and temporary files), open, close, read, write and
// seek. Every transfer between a file and DS:DX stays inside the emulated memory.

#include "bios/keyboard.hxx"
#include "bios/video.hxx"
#include "cpu/i8086.hxx"
#include "dos/console_output.hxx"
#include "dos/dos_errors.hxx"
#include "dos/entry_io.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21_services.hxx"
#include "dos/paths.hxx"
#include "host/console_input.hxx"
#include "host/dos_names.hxx"
#include "host/host_files.hxx"
#include "host/mox_con.hxx"
#include "host/mox_os.hxx"
#include "host/moxtrace.hxx"
#include "routines/builtin_routines.hxx"
#include "routines/console_break.hxx"
#include "state/process_state.hxx"

#include <cerrno>
#include <cstring>

namespace
{
// The counter fills a four-digit field, so 0 to 9999 gives KOVA0000 to KOVA9999: eight characters
// before the extension, the most a DOS name can have.
constexpr int TemporaryNameCount = 10000;

// How many of `count` bytes from DS:DX lie inside the emulated memory.
uint16_t ClampToMemory( uint16_t segment, uint16_t offset, uint16_t count )
{
    // The limit works on the linear address: with a start 16 bytes below MemorySize and a count of
    // 100, the result is 16. The minimum is at most `count`, so the cast back to 16 bits loses
    // nothing.
    uint32_t start = i8086::flat_linear( segment, offset );
    return (uint16_t) std::min<uint32_t>( count, MemorySize - start );
}

// Host errors that create_or_reset_file reports as AccessDenied; its other failures become
// FileNotFound.
bool IsAccessError( int error ) { return EACCES == error || EPERM == error || EISDIR == error || EROFS == error; }

// Files can be made only where a DOS program could name one.
bool CreatableName( const DosResolvedPath & path )
{
    return !path.hostPath.empty() && path.folderExists && !path.components.empty() && !HasWildcards( path.components.back() );
}

// A new handle for the entry into AX, or error 4 when no handle is free.
bool GiveHandle( FileEntry entry, const char * message )
{
    // The entry is moved away here, so callers set its mode and inheritable flag before the call.
    // `message` is a trace format with one integer field, for the handle.
    int handle = OpenHandle( std::move( entry ) );
    if ( handle < 0 )
    {
        SetDosError( DosError::TooManyOpenFiles );
        tracer.Trace( "  ERROR: no free handle\n" );
        return false;
    }
    cpu.set_ax( (uint16_t) handle );
    SetDosSuccess();
    tracer.Trace( message, handle );
    trace_all_open_files();
    return true;
}

FileEntry HostFileEntry( const std::string & hostPath, FILE * fp, uint8_t mode )
{
    FileEntry entry;
    entry.path = hostPath;
    entry.fp = OwnStream( fp );
    entry.mode = mode;
    return entry;
}

// The entry gets no stream, and DosReadFile and DosSeekFile take an entry without one for a
// device.
FileEntry ConsoleEntry()
{
    FileEntry entry;
    entry.device = StandardDevice::Console;
    return entry;
}

void create_or_reset_file( const DosResolvedPath & path )
{
    if ( DosDevice::Console == path.device )
    {
        GiveHandle( ConsoleEntry(), "  successfully using a new handle %04x for CON\n" );
        return;
    }
    int error = ENOENT;
    FILE * fp = nullptr;
    if ( DosDevice::Null == path.device ? path.folderExists : CreatableName( path ) )
    {
        fp = HostOpenFile( path.hostPath, "w+b" );
        error = errno;
    }
    if ( !fp )
    {
        SetDosError( IsAccessError( error ) ? DosError::AccessDenied : MissingNameError( path, DosError::FileNotFound ) );
        tracer.Trace( "  ERROR: create file failed with error %d = %s\n", error, strerror( error ) );
        return;
    }
    g_dosFileSystem.Changed( path.hostPath );
    GiveHandle( HostFileEntry( path.hostPath, fp, 2 ), "  successfully created file and using new handle %04x\n" );
}

int64_t StreamLength( FILE * fp )
{
    int64_t position = HostTell( fp );
    HostSeek( fp, 0, SEEK_END );
    int64_t length = HostTell( fp );
    HostSeek( fp, position, SEEK_SET );
    return length;
}

// Redirected input is a file to the program: a read returns fewer bytes than asked only at the
// end (FIND takes a short read for the end and ends its last line there), so a pipe that gives
// its bytes a piece at a time is waited for. Through the same reader the keyboard uses, so that
// no byte goes astray between the two.
size_t ReadRedirectedBytes( uint8_t * buffer, uint16_t count )
{
    constexpr unsigned PollInterval_ms = 1;
    size_t got = 0;
    // With a count of 10 and a pipe that delivers 4 bytes and later 6, the first pass leaves got
    // at 4 and the next asks for the remaining 6 at buffer + 4.
    while ( got < count )
    {
        size_t more = HostReadRedirectedInput( buffer + got, count - got );
        got += more;
        if ( 0 == more )
        {
            // No bytes can mean either the end or a pipe with nothing ready yet, so the end is
            // asked for separately. Without the sleep the wait would spin at full speed.
            if ( HostRedirectedInputAtEof() )
                break;
            HostSleepMilliseconds( PollInterval_ms );
        }
    }
    return got;
}

// The C++ side only prepares the read; the emulated routine at g_int21_3f_seg carries it out.
// BeginConsoleRead has to come before the routine starts.
void ReadFromConsole()
{
    if ( g_use80xRowsMode )
        UpdateDisplay();
    BeginConsoleRead();
    invoke_assembler_routine( g_int21_3f_seg );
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
    ReadFromConsole();
}

} // namespace

void DosCreateFile()
{
    std::string dosPath = ReadDosString( cpu.get_ds(), cpu.get_dx() );
    DosResolvedPath path = TranslateDOSPath( dosPath.c_str() );
    tracer.Trace( "  create file '%s'\n", path.hostPath.c_str() );
    // Bytes still buffered for another handle on the same file must reach the host before the file
    // is emptied; flushed later, they would land in the new contents.
    FlushAllFiles();
    create_or_reset_file( path );
}

void DosCreateNewFile()
{
    std::string dosPath = ReadDosString( cpu.get_ds(), cpu.get_dx() );
    DosResolvedPath path = TranslateDOSPath( dosPath.c_str() );
    DosFileInfo info = g_dosFileSystem.Inspect( path.hostPath );
    // Device names skip the check and go on to the create. An existing folder is also let through
    // here, and the create then fails on it.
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
    // An empty string means the current directory, which the translation gets as ".".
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
        // The name is built on the program's own DOS string, not on the host path. "C:\TMP" gives
        // "C:\TMP\KOVA0000.TMP", "C:" gives "C:KOVA0000.TMP" with no backslash added, and an empty
        // string gives the bare name.
        std::string dosName = dosFolder;
        if ( !dosName.empty() && '\\' != dosName.back() && '/' != dosName.back() && ':' != dosName.back() )
            dosName += '\\';
        dosName += name;
        uint32_t start = i8086::flat_linear( cpu.get_ds(), cpu.get_dx() );
        // The extra byte is the terminating NUL. A path that would run past the emulated memory
        // leaves the loop and ends in the same error as running out of names.
        if ( start + dosName.size() + 1 > MemorySize )
            break;
        // The full path replaces the folder string at DS:DX, so the program's buffer needs room
        // for the added name. This happens before the create, so the text is changed even if the
        // create fails.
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
    bool inheritable = 0 == ( cpu.al() & 0x80 );
    cpu.set_ax( 2 );
    DosResolvedPath path = TranslateDOSPath( dosPath.c_str() );
    if ( DosDevice::Console == path.device )
    {
        FileEntry entry = ConsoleEntry();
        entry.mode = mode;
        entry.inheritable = inheritable;
        GiveHandle( std::move( entry ), "  successfully using a new handle %04x for CON\n" );
        return;
    }
    tracer.Trace( "  open file '%s'\n", path.hostPath.c_str() );
    if ( tracer.IsEnabled() )
        tracer.ShowBinaryData( (const uint8_t *) path.hostPath.c_str(), (int64_t) path.hostPath.size(), 4 );
    FlushAllFiles();
    DosFileInfo info = g_dosFileSystem.Inspect( path.hostPath );
    bool openable = DosDevice::Null == path.device ? path.folderExists : info.isFile;
    FILE * fp = openable ? HostOpenFile( path.hostPath, 0 == mode ? "rb" : "r+b" ) : nullptr;
    if ( !fp )
    {
        int error = openable ? errno : ENOENT;
        SetDosError( MissingNameError( path, DosError::FileNotFound ) );
        tracer.Trace( "  ERROR: open file sz failed with error %d = %s\n", error, strerror( error ) );
        return;
    }
    FileEntry entry = HostFileEntry( path.hostPath, fp, mode );
    entry.inheritable = inheritable;
    GiveHandle( std::move( entry ), "  successfully opened file, using new handle %04x\n" );
}

void DosCloseFile()
{
    uint16_t handle = cpu.get_bx();
    trace_all_open_files();
    // The handle is a number in the table of the running program, hence g_currentPSP.
    if ( CloseHandle( g_currentPSP, handle ) )
    {
        tracer.Trace( "  close file handle %04x\n", handle );
        SetDosSuccess();
    }
    else
    {
        SetDosError( DosError::InvalidHandle );
        tracer.Trace( "  ERROR: close file handle couldn't find handle %04x\n", handle );
    }
}

void DosReadFile()
{
    uint16_t handle = cpu.get_bx();
    uint16_t wanted = cpu.get_cx();
    tracer.Trace( "  handle %04x, bytes %04x\n", handle, wanted );
    FileEntry * entry = EntryOfHandle( handle );
    if ( entry && entry->fp )
    {
        FILE * fp = entry->fp.get();
        uint16_t ds = cpu.get_ds(), dx = cpu.get_dx();
        tracer.Trace( "  read from file using handle %u, %04x bytes at address %02x:%02x. offset just beyond: %02x\n", handle,
                      wanted, ds, dx, (unsigned) ( dx + wanted ) );
        SetDosSuccess();
        cpu.set_ax( 0 );
        TurnStream( *entry, true );
        int64_t position = HostTell( fp );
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
    if ( !entry )
    {
        SetDosError( DosError::InvalidHandle );
        tracer.Trace( "  ERROR: read from file handle couldn't find handle %04x\n", handle );
    }
    else if ( StandardDevice::Input == entry->device )
        ReadFromStandardInput();
    else if ( StandardDevice::Console == entry->device )
        ReadFromConsole();
    else
    {
        cpu.set_carry( true );
        tracer.Trace( "  attempt to read from output handle %04x\n", handle );
    }
}

void DosWriteFile()
{
    uint16_t handle = cpu.get_bx();
    uint16_t count = ClampToMemory( cpu.get_ds(), cpu.get_dx(), cpu.get_cx() );
    tracer.Trace( "  handle %04x, bytes %04x\n", handle, cpu.get_cx() );
    FileEntry * entry = EntryOfHandle( handle );
    if ( !entry )
    {
        SetDosError( DosError::InvalidHandle );
        tracer.Trace( "  ERROR: write to file handle couldn't find handle %04x\n", handle );
        return;
    }
    // Carry is cleared before the write, so anything WriteToEntry does to the flag stands. AX gets
    // the count it returns.
    SetDosSuccess();
    cpu.set_ax( WriteToEntry( *entry, i8086::flat_address( cpu.get_ds(), cpu.get_dx() ), count ) );
}

namespace
{
// Redirected from a file, standard input is a file to the program: FIND reads a block and
// moves back to the start of the line it cut. A pipe has no position, like a device.
constexpr int SeekOrigins[] = { SEEK_SET, SEEK_CUR, SEEK_END }; // by AL

// AL indexes SeekOrigins, so the caller must have checked that it is at most 2, as DosSeekFile
// does.
void SeekStandardInput( int32_t offset )
{
    int64_t position = 0;
    SetDosSuccess();
    // Input that cannot be moved returns with carry clear and with AX and DX as they were, like a
    // device.
    if ( !HostSeekRedirectedInput( offset, SeekOrigins[ cpu.al() ], position ) )
        return;
    cpu.set_dx( (uint16_t) ( position >> 16 ) );
    cpu.set_ax( (uint16_t) position );
    tracer.Trace( "  moved redirected standard input to offset %lld\n", (long long) position );
}
} // namespace

void DosSeekFile()
{
    uint16_t handle = cpu.get_bx();
    int32_t offset = (int32_t) ( ( (uint32_t) cpu.get_cx() << 16 ) | cpu.get_dx() );
    tracer.Trace( "  move file pointer; handle %04x, offset %d\n", handle, offset );
    FileEntry * entry = EntryOfHandle( handle );
    if ( entry && StandardDevice::Input == entry->device && !HostStdinIsConsole() && cpu.al() <= 2 )
    {
        SeekStandardInput( offset );
        return;
    }
    if ( entry && !entry->fp )
    {
        SetDosSuccess(); // devices have no position
        return;
    }
    if ( !entry )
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
    FILE * fp = entry->fp.get();
    entry->afterCarriageReturn = false;
    tracer.Trace( "  move file pointer using handle %04x to %d bytes from %s\n", handle, offset, originNames[ origin ] );
    tracer.Trace( "  file size is %u, current offset is %u\n", (unsigned) StreamLength( fp ), (unsigned) HostTell( fp ) );
    if ( 0 != HostSeek( fp, offset, SeekOrigins[ origin ] ) )
    {
        SetDosError( DosError::InvalidFunction ); // a position before the start of the file
        tracer.Trace( "  ERROR: can't move file pointer, error %d = %s\n", errno, strerror( errno ) );
        return;
    }
    uint32_t position = (uint32_t) HostTell( fp );
    cpu.set_dx( (uint16_t) ( position >> 16 ) );
    cpu.set_ax( (uint16_t) position );
    SetDosSuccess();
    tracer.Trace( "  updated file offset is %u\n", position );
}
