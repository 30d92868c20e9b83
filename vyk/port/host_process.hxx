#pragma once
// What the system hands the program at its start, as UTF-8 whatever the host's own encoding.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyk {

// The system this build is for, as the banner names it.
std::string_view HostSystemName();
// The arguments after the program's name.
std::vector<std::string> HostArguments( int argc, char ** argv );
// The value of an environment variable; nothing when it is not set.
std::optional<std::string> HostEnvironment( const std::string & name );

} // namespace vyk
