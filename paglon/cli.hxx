#pragma once
// The command line: paglon INFILE OUTFILE BREITE RAND [N] [switches].

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace paglon {

struct CommandLine
{
    std::vector<std::string> parameters;   // as given, without the program name
    // The parameters that are not switches, in order; one beginning with a quote is joined with
    // the following ones up to one that ends with a quote.
    std::vector<std::string> positionals;
    std::map<char, std::string> switches;   // lower-case letter -> argument; the last one counts
    std::string commandTail;                // the parameters as one line, as DOS passes them

    bool has( char letter ) const { return switches.count( letter ) != 0; }
    std::string argument( char letter ) const;
    std::string positional( size_t index ) const;
};

// A switch is a parameter beginning with '-'. ('/' begins a path on this system; "/?" still
// asks for help.)
CommandLine parseCommandLine( std::vector<std::string> parameters );

bool isHelpRequest( std::string_view parameter );

// --help or --version anywhere among the parameters, answered as GNU programs do; --help wins.
enum class LongOption
{
    None,
    Help,
    Version
};
LongOption longOption( const std::vector<std::string> & parameters );

// The order in which present switches are echoed, and which of them show their argument.
inline constexpr std::string_view EchoedSwitches = "poitk-vx_u";
inline constexpr std::string_view SwitchesEchoedWithArgument = "potk_";

// The help text and the banner line with the program's name and version, code page 437.
const std::vector<std::string> & helpText();
const std::string & bannerLine();

}
