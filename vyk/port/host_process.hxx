#pragma once
// What the system hands the program at its start, as UTF-8 whatever the host's own encoding.

#include <optional>
#include <string>
#include <vector>

namespace vyk {

// The arguments after the program's name.
std::vector<std::string> HostArguments( int argc, char ** argv );
// The value of an environment variable; nothing when it is not set.
std::optional<std::string> HostEnvironment( const std::string & name );

} // namespace vyk
