/*
 * Translates DOS paths, drive numbers and FCB names into the forms the DOS services use, and holds
 * the disk transfer address. Path translation goes through g_dosFileSystem, which
 * InitializeDosFileSystem must have set up first.
 */
#include "dos/paths.hxx"

#include "cpu/i8086.hxx"
#include "dos/psp_fields.hxx"
#include "host/dos_names.hxx"
#include "host/host_files.hxx"
#include "host/moxtrace.hxx"
#include "state/process_state.hxx"

uint16_t g_diskTransferSegment = 0;
uint16_t g_diskTransferOffset = 0x80;

void SetDefaultDiskTransferAddress( uint16_t psp )
{
    g_diskTransferSegment = psp;
    g_diskTransferOffset = PSPOffsetCommandTail;
}

// Walks linear addresses, so a string that runs past offset FFFF continues into the following
// memory instead of wrapping to the segment's start. Without a NUL the text is cut at the limit.
std::string ReadDosString( uint16_t segment, uint16_t offset, size_t limit )
{
    uint32_t start = i8086::flat_linear( segment, offset );
    std::string text;
    for ( uint32_t a = start; a < MemorySize && text.size() < limit && 0 != memory[ a ]; a++ )
        text += (char) memory[ a ];
    return text;
}

DosResolvedPath TranslateDOSPath( const char * p )
{
    tracer.Trace( "  original dos path: '%s'\n", p );
    DosResolvedPath resolved = g_dosFileSystem.Resolve( p );
    tracer.Trace( "  translated dos path '%s' to host path '%s'\n", p, resolved.hostPath.c_str() );
    return resolved;
}

// The pointer is good only until the next call, so a caller that translates another path must copy
// the text first.
const char * DOSToHostPath( const char * p )
{
    static std::string s_hostPath;
    s_hostPath = TranslateDOSPath( p ).hostPath;
    return s_hostPath.c_str();
}

DosError MissingNameError( const DosResolvedPath & path, DosError missing )
{
    return path.holdable ? missing : DosError::PathNotFound;
}

uint8_t * GetDiskTransferAddress() { return i8086::flat_address( g_diskTransferSegment, g_diskTransferOffset ); }

uint8_t get_current_drive() { return g_dosFileSystem.CurrentDrive(); }
uint8_t HighestDrivePresent() { return g_dosFileSystem.HighestDrive(); }
// For example, 3 gives 2, which is C:.
uint8_t DriveOfNumber( uint8_t number ) { return 0 == number ? get_current_drive() : (uint8_t) ( number - 1 ); }

const char * GetCurrentAppPath()
{
    static std::string s_appPath;
    uint16_t env = i8086::mword( g_currentPSP, PspOffset::SegEnvironment );
    uint32_t a = i8086::flat_linear( env, 0 );
    // Limits the scan to 32 KB and keeps it short of the end of memory, in case the environment
    // has no terminator.
    uint32_t end = std::min<uint32_t>( a + 0x8000, MemorySize - 3 );
    while ( a < end && 0 != memory[ a ] )
    {
        while ( a < end && 0 != memory[ a ] )
            a++;
        a++;
    }
    s_appPath.clear();
    // The scan stops on the empty string that ends the variables; 3 skips that NUL and the
    // two-byte count before the path. With "A=B" at offset 0, the scan stops at 4 and the path
    // starts at 7.
    for ( a += 3; a < MemorySize && 0 != memory[ a ] && s_appPath.size() < 260; a++ )
        s_appPath += (char) memory[ a ];
    return s_appPath.c_str();
}

bool isFilenameChar( char c ) { return '*' == c || IsDosNameChar( c ); }

void star_to_question( char * s, int len )
{
    bool star = false;
    for ( int i = 0; i < len; i++ )
    {
        star = star || '*' == s[ i ];
        if ( star )
            s[ i ] = '?';
    }
}

bool GetDOSFilenameFromFCB( const uint8_t * fcbName, std::string & name )
{
    name.clear();
    for ( int i = 0; i < 8 && ' ' != fcbName[ i ] && 0 != fcbName[ i ]; i++ )
        name += (char) fcbName[ i ];
    const uint8_t * ext = fcbName + 8;
    if ( ' ' != ext[ 0 ] && 0 != ext[ 0 ] )
    {
        name += '.';
        for ( int i = 0; i < 3 && ' ' != ext[ i ] && 0 != ext[ i ]; i++ )
            name += (char) ext[ i ];
    }
    // A blank name with extension TXT builds ".TXT" and is refused here, though `name` still holds
    // that text.
    return !name.empty() && '.' != name[ 0 ];
}

void InitializeDosFileSystem()
{
    g_dosFileSystem.SetRoot( g_acRoot, HostCurrentFolder() );
    for ( size_t drive = 0; drive < g_driveFolders.size(); drive++ )
        g_dosFileSystem.MapDrive( (uint8_t) drive, g_driveFolders[ drive ] );
}
