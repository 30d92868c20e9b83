#include "cli/time_limit.hxx"

#include <algorithm>
#include <cmath>

namespace vyk {

std::uint64_t ParseNumber( std::string_view text )
{
    constexpr std::uint64_t Ceiling = 0xFFFFFFFFull;
    if ( text.empty() )
        return 0;
    std::uint64_t value = 0;
    for ( char c : text )
    {
        if ( c < '0' || c > '9' )
            return 0;
        value = std::min( Ceiling, value * 10 + static_cast<unsigned>( c - '0' ) );
    }
    return value;
}

std::uint32_t TimeLimitTicks( std::string_view value, std::uint32_t nowTicks )
{
    std::uint64_t ticks;
    const std::size_t colon = value.find( ':' );
    if ( colon == std::string_view::npos )
        ticks = ParseNumber( value ) * TicksPerMinute;
    else
    {
        const std::string_view rest = value.substr( colon + 1 );
        const std::size_t second = rest.find( ':' );
        const std::uint64_t h = std::min<std::uint64_t>( 23, ParseNumber( value.substr( 0, colon ) ) );
        const std::uint64_t m = std::min<std::uint64_t>( 59, ParseNumber( rest.substr( 0, second ) ) );
        const std::uint64_t s = second == std::string_view::npos
            ? 0
            : std::min<std::uint64_t>( 59, ParseNumber( rest.substr( second + 1 ) ) );
        const auto target = static_cast<std::uint64_t>( std::llround( ( h * 3600 + m * 60 + s ) * 18.2 ) );
        ticks = target > nowTicks ? target - nowTicks : target + TicksPerDay - nowTicks;
    }
    return static_cast<std::uint32_t>( std::clamp<std::uint64_t>( ticks, MinimumLimitTicks, 0x7FFFFFFF ) );
}

} // namespace vyk
