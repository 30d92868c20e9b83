#pragma once
// The forms of a transfer time limit: "N" minutes or a time of day "hh:mm[:ss]".

#include <cstdint>
#include <string_view>

namespace vyk {

inline constexpr std::uint32_t TicksPerMinute = 1092;
inline constexpr std::uint32_t MinimumLimitTicks = 2184; // two minutes
inline constexpr std::uint32_t TicksPerDay = 1573043;

// A decimal number; anything that is not one counts as 0. Large values saturate.
std::uint64_t ParseNumber( std::string_view text );

// The limit in ticks for `value`, `nowTicks` being the tick count since midnight.
std::uint32_t TimeLimitTicks( std::string_view value, std::uint32_t nowTicks );

} // namespace vyk
