#pragma once
// A copy of the program named sz or rz (a link, for instance) presets its mode.

#include "cli/settings.hxx"

#include <string_view>

namespace vyk {

Mode ModeFromProgramName( std::string_view programPath );

} // namespace vyk
