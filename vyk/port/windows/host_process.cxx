#include "port/host_process.hxx"

#include "port/windows/wide_text.hxx"

#include <cstdlib>
#include <windows.h>

namespace vyk {

std::string_view HostSystemName() { return "Windows"; }

// The arguments as the user typed them, not as the ANSI code page can spell them.
std::vector<std::string> HostArguments( int, char ** )
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t ** wide = CommandLineToArgvW( GetCommandLineW(), &count );
    if ( !wide )
        return arguments;
    for ( int i = 1; i < count; ++i )
        arguments.push_back( Narrow( wide[i] ) );
    LocalFree( wide );
    return arguments;
}

std::optional<std::string> HostEnvironment( const std::string & name )
{
    if ( const wchar_t * value = _wgetenv( Widen( name ).c_str() ) )
        return Narrow( value );
    return std::nullopt;
}

} // namespace vyk
