// FindCommandInPath: exec's search for a program, as named or along the PATH variable.

#include "cpu/i8086.hxx"
#include "host/dos_filesystem.hxx"
#include "host/moxtrace.hxx"
#include "host/name_match.hxx"
#include "loader/dos_formats.hxx"
#include "loader/environment_block.hxx"
#include "loader/loader.hxx"
#include "state/process_state.hxx"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
bool StoreIfItFits( char * pc, const std::string & path )
{
    if ( path.size() >= (size_t) HostPathLimit )
        return false;
    strcpy( pc, path.c_str() );
    return true;
}

// The program as named, else with .COM or .EXE appended; names match ignoring case. On success
// pc holds the path as it exists.
bool command_exists( char * pc, const std::string & name )
{
    std::string found = g_dosFileSystem.FindFileIgnoringCase( name );
    if ( found.empty() && !EndsWithIgnoringCase( name.c_str(), ".com" ) && !EndsWithIgnoringCase( name.c_str(), ".exe" ) )
    {
        found = g_dosFileSystem.FindFileIgnoringCase( name + ".COM" );
        if ( found.empty() )
            found = g_dosFileSystem.FindFileIgnoringCase( name + ".EXE" );
    }
    return !found.empty() && StoreIfItFits( pc, found );
}

// The value of PATH in the current program's environment, or false when there is none.
bool FindPathVariable( std::string & value )
{
    const DOSPSP * psp = reinterpret_cast<const DOSPSP *>( i8086::flat_address( g_currentPSP, 0 ) );
    const std::string strings = EnvironmentStrings( psp->segEnvironment );
    for ( size_t at = 0; at < strings.size(); )
    {
        size_t length = strnlen( strings.c_str() + at, strings.size() - at );
        if ( length >= 5 && EqualIgnoringCase( strings.c_str() + at, "PATH=", 5 ) )
        {
            value = strings.substr( at + 5, length - 5 );
            return true;
        }
        at += length + 1;
    }
    return false;
}
} // namespace

bool FindCommandInPath( char * pc, DosPathTranslator dosToHostPath )
{
    std::string name( pc );
    if ( command_exists( pc, name ) )
    {
        tracer.Trace( "  command '%s' found without searching path\n", pc );
        return true;
    }
    if ( ( name.size() > 1 && ':' == name[ 1 ] ) || name.starts_with( '\\' ) || name.starts_with( '/' ) )
        return false;

    std::string path;
    if ( !FindPathVariable( path ) )
    {
        tracer.Trace( "  command '%s' not found\n", pc );
        return false;
    }
    size_t start = 0;
    while ( start <= path.size() )
    {
        size_t end = std::min( path.find( ';', start ), path.size() );
        std::string entry = path.substr( start, end - start );
        start = end + 1;
        if ( entry.empty() )
            continue;
        if ( '\\' != entry.back() && '/' != entry.back() )
            entry += '\\';
        std::string candidate = dosToHostPath( ( entry + name ).c_str() );
        tracer.Trace( "  testing path '%s'\n", candidate.c_str() );
        if ( command_exists( pc, candidate ) )
        {
            tracer.Trace( "  found the command at '%s'\n", pc );
            return true;
        }
    }
    tracer.Trace( "  empty value in path variable; giving up\n" );
    return false;
}
