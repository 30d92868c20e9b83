// AllocateEnvironment: the environment block, NAME=value strings, an empty string, the word
// 0001h and the program's DOS path.

#include "arena/memory_arena.hxx"
#include "cpu/i8086.hxx"
#include "host/host_files.hxx"
#include "host/mox_os.hxx"
#include "host/moxtrace.hxx"
#include "host/name_match.hxx"
#include "loader/environment_block.hxx"
#include "loader/loader.hxx"
#include "state/process_state.hxx"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace
{
constexpr size_t EnvironmentSlack = 512;
constexpr size_t DefaultStringsBytes = 38; // COMSPEC=COMMAND.COM and BFLAGS=-kzr -mMox with terminators

// Sets one NAME=value string in a list of zero-terminated strings: an existing string of the
// same name is replaced where it stands, so no name appears twice and programs that take the
// first match (COMMAND.COM looking for COMSPEC) see the value given.
void SetEnvironmentString( std::string & strings, const std::string & entry )
{
    const std::string name = entry.substr( 0, entry.find( '=' ) ) + '=';
    for ( size_t at = 0; at < strings.size(); )
    {
        size_t end = strings.find( '\0', at );
        if ( end == std::string::npos )
            end = strings.size();
        if ( 0 == strings.compare( at, name.size(), name ) )
        {
            strings.replace( at, end - at, entry );
            return;
        }
        at = end + 1;
    }
    strings += entry + '\0';
}

// -e:a=1,b=2 gives A=1 and B=2; empty pieces would end the environment early and are dropped.
void AddCommandLineStrings( std::string & strings, const char * pcmdLineEnv )
{
    std::string piece;
    for ( const char * p = pcmdLineEnv;; p++ )
    {
        if ( ',' == *p || 0 == *p )
        {
            if ( !piece.empty() )
                SetEnvironmentString( strings, piece );
            piece.clear();
            if ( 0 == *p )
                break;
        }
        else
            piece += (char) toupper( (unsigned char) *p );
    }
}
} // namespace

std::string EnvironmentStrings( uint16_t segment )
{
    const char * start = (const char *) i8086::flat_address( segment, 0 );
    size_t limit = std::min<size_t>( MaxEnvironmentBytes, (size_t) ( memory + MemorySize - (const uint8_t *) start ) );
    size_t length = 0;
    while ( length < limit && 0 != start[ length ] )
        length += strnlen( start + length, limit - length ) + 1;
    return std::string( start, std::min( length, limit ) );
}

namespace
{
// Whether a host path lies in `folder` (which ends in "/"): on a host whose names ignore case,
// whatever the case either was written in.
bool InFolder( const char * path, const std::string & folder )
{
    std::string head( path, strnlen( path, folder.size() ) );
    return head == folder || HostIsCaseVariant( head, folder );
}
} // namespace

void SquashDOSFullPathToRoot( char * fullPath )
{
    tracer.Trace( "  squash starting with '%s'\n", fullPath );
    char drive = 0;
    size_t rootLength = strlen( g_acRoot );
    if ( InFolder( fullPath, g_acRoot ) )
        drive = 'C';
    for ( size_t d = 0; d < g_driveFolders.size(); d++ )
    {
        const std::string & folder = g_driveFolders[ d ];
        if ( !folder.empty() && ( !drive || folder.size() > rootLength ) && InFolder( fullPath, folder ) )
        {
            drive = (char) ( 'A' + d );
            rootLength = folder.size();
        }
    }
    if ( drive )
    {
        std::string dos = std::string( 1, drive ) + ":\\";
        for ( const char * p = fullPath + rootLength; *p; p++ )
            dos += '/' == *p ? '\\' : (char) toupper( (unsigned char) *p );
        snprintf( fullPath, HostPathLimit, "%s", dos.c_str() ); // never longer than the host path
    }
    tracer.Trace( "  squash ending with '%s'\n", fullPath );
}

uint16_t AllocateEnvironment( uint16_t segStartingEnv, const char * pathToExecute, const char * pcmdLineEnv )
{
    char fullPath[ HostPathLimit ];
    snprintf( fullPath, sizeof fullPath, "%s", HostFullPath( pathToExecute ).c_str() );
    SquashDOSFullPathToRoot( fullPath );
    tracer.Trace( "  full path of binary: '%s'\n", fullPath );
    size_t pathLength = strlen( fullPath );

    std::string strings;
    size_t contentBytes = 0;
    if ( 0 != segStartingEnv )
    {
        strings = EnvironmentStrings( segStartingEnv );
        contentBytes = strings.size() + pathLength;
    }
    else
    {
        strings = std::string( "COMSPEC=COMMAND.COM" ) + '\0';
        contentBytes = pathLength + DefaultStringsBytes + ( pcmdLineEnv ? strlen( pcmdLineEnv ) + 1 : 0 );
    }
    if ( EndsWithIgnoringCase( fullPath, "B.EXE" ) )
        SetEnvironmentString( strings, "BFLAGS=-kzr -mMox" );
    if ( pcmdLineEnv )
        AddCommandLineStrings( strings, pcmdLineEnv );

    std::string block = strings;
    block += '\0'; // the empty string that ends the list
    block += '\x01';
    block += '\0';
    block += std::string( fullPath ) + '\0';

    size_t bytes = contentBytes + EnvironmentSlack;
    size_t paragraphs = ( std::max( bytes, block.size() ) + 15 ) / 16;
    uint16_t largest = 0;
    uint16_t segment = bytes > MaxEnvironmentBytes + EnvironmentSlack ? 0 : AllocateMemory( (uint16_t) paragraphs, largest );
    if ( 0 == segment )
    {
        tracer.Trace( "can't allocate %d bytes for environment\n", (int) bytes );
        return 0;
    }
    uint8_t * env = i8086::flat_address( segment, 0 );
    memset( env, 0, paragraphs * 16 );
    memcpy( env, block.data(), block.size() );
    tracer.Trace( "  wrote full path to the environment: '%s'\n", fullPath );
    if ( tracer.IsEnabled() )
        tracer.ShowBinaryData( env, (int64_t) paragraphs * 16, 4 );
    return segment;
}
