#pragma once
// The host's local time of day, safe to call from any thread.

#include <ctime>

namespace vyk {

// False when the system cannot convert `when`.
bool LocalTime( std::time_t when, std::tm & local );

} // namespace vyk
