#include "cli/program_name.hxx"

#include "port/host_file.hxx"
#include "text/letter_case.hxx"

namespace vyk {

Mode ModeFromProgramName( std::string_view programPath )
{
    const std::string file = PathText( HostPath( programPath ).filename() );
    const std::string_view name = std::string_view( file ).substr( 0, file.find( '.' ) );
    const std::string upper = UpperCase( name );
    if ( upper == "SZ" )
        return Mode::Send;
    if ( upper == "RZ" )
        return Mode::Receive;
    return Mode::None;
}

} // namespace vyk
