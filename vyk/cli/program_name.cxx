#include "cli/program_name.hxx"

#include "text/letter_case.hxx"

namespace vyk {

Mode ModeFromProgramName( std::string_view programPath )
{
    std::string_view name = programPath.substr( programPath.find_last_of( '/' ) + 1 );
    name = name.substr( 0, name.find( '.' ) );
    const std::string upper = UpperCase( name );
    if ( upper == "SZ" )
        return Mode::Send;
    if ( upper == "RZ" )
        return Mode::Receive;
    return Mode::None;
}

} // namespace vyk
