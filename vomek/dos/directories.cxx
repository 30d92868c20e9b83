// Int 21h folders and renaming: make, remove and change directory, current directory, rename.

#include "cpu/i8086.hxx"
#include "dos/dos_errors.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21_services.hxx"
#include "dos/paths.hxx"
#include "host/dos_names.hxx"
#include "host/moxtrace.hxx"

#include <cerrno>
#include <cstring>

namespace
{
constexpr size_t CurrentDirectoryLimit = 63;

// A name DOS could create a folder or file under: an existing parent, no wildcards, no device.
bool UsableNewName( const DosResolvedPath & path )
{
    return !path.hostPath.empty() && path.folderExists && DosDevice::None == path.device && !path.components.empty() &&
        !HasWildcards( path.components.back() );
}

void FolderOperation( int ( CDosFileSystem::*operation )( const std::string & ), const char * failure )
{
    std::string dosPath = ReadDosString( cpu.get_ds(), cpu.get_dx() );
    DosResolvedPath path = TranslateDOSPath( dosPath.c_str() );
    int error = UsableNewName( path ) ? ( g_dosFileSystem.*operation )( path.hostPath ) : ENOENT;
    if ( 0 == error )
    {
        SetDosSuccess();
        return;
    }
    SetDosError( DosError::PathNotFound );
    tracer.Trace( failure, error, strerror( error ) );
}
} // namespace

void DosMakeDirectory()
{
    FolderOperation( &CDosFileSystem::MakeDirectory, "  ERROR: create directory sz failed with error %d = %s\n" );
}

void DosRemoveDirectory()
{
    FolderOperation( &CDosFileSystem::RemoveDirectory, "  ERROR: remove directory sz failed with error %d = %s\n" );
}

void DosChangeDirectory()
{
    std::string dosPath = ReadDosString( cpu.get_ds(), cpu.get_dx() );
    if ( !dosPath.empty() && 0x1a == (uint8_t) dosPath[ 0 ] )
    {
        SetDosError( DosError::PathNotFound );
        tracer.Trace( "  ERROR: change directory sz failed because the path is malformed\n" );
        return;
    }
    if ( tracer.IsEnabled() )
        tracer.Trace( "  change directory to '%s'. original path '%s'\n", g_dosFileSystem.Resolve( dosPath ).hostPath.c_str(),
                      dosPath.c_str() );
    if ( 0 != g_dosFileSystem.ChangeDirectory( dosPath ) )
    {
        SetDosError( DosError::PathNotFound );
        tracer.Trace( "  ERROR: change directory sz failed with error %d = %s\n", ENOENT, strerror( ENOENT ) );
        return;
    }
    SetDosSuccess();
}

void DosGetCurrentDirectory()
{
    uint8_t drive = DriveOfNumber( cpu.dl() );
    if ( drive > HighestDrivePresent() )
    {
        SetDosError( DosError::InvalidDrive );
        tracer.Trace( "  ERROR: no drive %u\n", cpu.dl() );
        return;
    }
    cpu.set_carry( true );
    std::string current = g_dosFileSystem.CurrentDirectory( drive );
    tracer.Trace( "  cwd of %c: '%s', g_acRoot '%s'\n", 'A' + drive, g_dosFileSystem.CurrentHostFolder( drive ).c_str(),
                  g_dosFileSystem.Root().c_str() );
    if ( current.size() > CurrentDirectoryLimit )
        return;
    uint32_t start = i8086::flat_linear( cpu.get_ds(), cpu.get_si() );
    if ( start + current.size() + 1 > MemorySize )
        return;
    memcpy( memory + start, current.c_str(), current.size() + 1 );
    SetDosSuccess();
    tracer.Trace( "  returning current directory '%s'\n", current.c_str() );
}

void DosRenameFile()
{
    std::string fromDos = ReadDosString( cpu.get_ds(), cpu.get_dx() );
    std::string toDos = ReadDosString( cpu.get_es(), cpu.get_di() );
    DosResolvedPath from = TranslateDOSPath( fromDos.c_str() );
    DosResolvedPath to = TranslateDOSPath( toDos.c_str() );
    tracer.Trace( "  renaming file '%s' to '%s', pointers are %p to %p\n", from.hostPath.c_str(), to.hostPath.c_str(),
                  (void *) i8086::flat_address( cpu.get_ds(), cpu.get_dx() ),
                  (void *) i8086::flat_address( cpu.get_es(), cpu.get_di() ) );
    std::string target = to.hostPath;
    if ( target == from.hostPath )
    {
        // The new name differs from the old one only in case: the host name takes the new case.
        size_t cut = toDos.find_last_of( ":\\/" );
        target = target.substr( 0, target.rfind( '/' ) + 1 ) + toDos.substr( std::string::npos == cut ? 0 : cut + 1 );
    }
    int error = ( UsableNewName( from ) && UsableNewName( to ) ) ? g_dosFileSystem.RenameEntry( from.hostPath, target ) : ENOENT;
    if ( 0 != error )
    {
        SetDosError( MissingNameError( from.holdable ? to : from, DosError::FileNotFound ) );
        tracer.Trace( "  ERROR: can't rename file '%s' as '%s' error %d = %s\n", from.hostPath.c_str(), to.hostPath.c_str(),
                      error, strerror( error ) );
        return;
    }
    for ( FileEntry & entry : g_fileEntries )
        if ( entry.path == from.hostPath )
            entry.path = target;
    SetDosSuccess();
}
