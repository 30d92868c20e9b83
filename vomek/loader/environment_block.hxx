#pragma once
// Reading an environment block that a program may have written: bounded by DOS's 32 KB limit
// and the end of memory, whether or not its strings are terminated.

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t MaxEnvironmentBytes = 32768;

// The NAME=value strings with their terminators, up to (not including) the empty string that
// ends them.
std::string EnvironmentStrings( uint16_t segment );
