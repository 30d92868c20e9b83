// Int 21h properties of files: delete, attributes, and the date and time of an open file.

#include "cpu/i8086.hxx"
#include "dos/dos_errors.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21_services.hxx"
#include "dos/paths.hxx"
#include "host/moxtrace.hxx"
#include "state/process_state.hxx"

#include <cerrno>
#include <cstring>
#include <ctime>

void DosDeleteFile()
{
    std::string dosPath = ReadDosString( cpu.get_ds(), cpu.get_dx() );
    DosResolvedPath path = TranslateDOSPath( dosPath.c_str() );
    tracer.Trace( "  deleting file '%s'\n", path.hostPath.c_str() );
    trace_all_open_files();
    if ( DosDevice::None != path.device || path.hostPath.empty() )
    {
        SetDosError( MissingNameError( path, DosError::FileNotFound ) );
        return;
    }
    // Handles still open on the file keep their stream to the deleted file, as the host allows.
    if ( FindFileEntryFromPath( path.hostPath ) >= 0 )
        FlushAllFiles();
    int error = g_dosFileSystem.DeleteFile( path.hostPath );
    if ( 0 == error )
        SetDosSuccess();
    else
    {
        SetDosError( DosError::FileNotFound );
        tracer.Trace( "  ERROR: can't delete file '%s' error %d = %s\n", path.hostPath.c_str(), error, strerror( error ) );
    }
}

void DosFileAttributes()
{
    std::string dosPath = ReadDosString( cpu.get_ds(), cpu.get_dx() );
    tracer.Trace( "  get/put file attributes on file '%s'\n", dosPath.c_str() );
    FlushAllFiles();
    cpu.set_carry( true );
    if ( 0 != cpu.al() )
    {
        DosResolvedPath path = TranslateDOSPath( dosPath.c_str() );
        tracer.Trace( "  put file attributes on '%s' to %04x\n", path.hostPath.c_str(), cpu.get_cx() );
        if ( DosDevice::None == path.device && 0 == g_dosFileSystem.SetAttributes( path.hostPath, cpu.cl() ) )
            SetDosSuccess();
        else
            cpu.set_ax( (uint16_t) MissingNameError( path, DosError::FileNotFound ) );
    }
    else if ( DosResolvedPath path = TranslateDOSPath( dosPath.c_str() ); DosDevice::Console == path.device )
    {
        cpu.set_cx( 0 );
        SetDosSuccess();
        tracer.Trace( "  get file attributes on 'con': cx %04x\n", cpu.get_cx() );
    }
    else
    {
        DosFileInfo info = g_dosFileSystem.Inspect( path.hostPath );
        if ( !info.exists || DosDevice::None != path.device )
            cpu.set_ax( (uint16_t) MissingNameError( path, path.folderExists ? DosError::FileNotFound : DosError::PathNotFound ) );
        else
        {
            cpu.set_cx( info.attributes & 0x37 );
            SetDosSuccess();
            tracer.Trace( "  read get file attributes: cx %04x\n", cpu.get_cx() );
        }
    }
    tracer.Trace( "  result of get/put file attributes: carry %d\n", cpu.get_carry() );
}

void DosFileDateTime()
{
    cpu.set_carry( true );
    uint16_t handle = cpu.get_bx();
    const FileEntry * entry = EntryOfHandle( handle );
    if ( entry && entry->fp )
    {
        if ( 0 == cpu.al() )
        {
            fflush( entry->fp.get() );
            DosFileInfo info = g_dosFileSystem.Inspect( entry->path );
            if ( info.exists )
            {
                cpu.set_cx( info.dosTime );
                cpu.set_dx( info.dosDate );
                cpu.set_ax( 0 );
                SetDosSuccess();
            }
            else
            {
                cpu.set_ax( 1 );
                tracer.Trace( "  ERROR: can't get/set file date and time; getfileattributesex failed %d\n", ENOENT );
            }
        }
        else if ( 1 == cpu.al() )
            SetDosSuccess();
        else
        {
            cpu.set_ax( 1 );
            tracer.Trace( "  ERROR: can't get/set file date and time; command in al not valid: %d\n", cpu.al() );
        }
        return;
    }
    if ( 0 == handle && 0 == cpu.al() )
    {
        uint16_t date = 0, time = 0;
        HostTimeToDos( ( int64_t )::time( nullptr ), date, time );
        cpu.set_cx( time );
        cpu.set_dx( date );
        cpu.set_ax( 0 );
        SetDosSuccess();
        return;
    }
    cpu.set_ax( (uint16_t) DosError::InvalidHandle );
    tracer.Trace( "  ERROR: can't get/set file date and time; file handle %04x not valid\n", handle );
}
