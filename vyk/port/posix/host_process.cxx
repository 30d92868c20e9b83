#include "port/host_process.hxx"

#include <cstdlib>

namespace vyk {

std::string_view HostSystemName() { return "Linux"; }

std::vector<std::string> HostArguments( int argc, char ** argv ) { return std::vector<std::string>( argv + ( argc > 0 ? 1 : 0 ), argv + argc ); }

std::optional<std::string> HostEnvironment( const std::string & name )
{
    if ( const char * value = std::getenv( name.c_str() ) )
        return std::string( value );
    return std::nullopt;
}

} // namespace vyk
