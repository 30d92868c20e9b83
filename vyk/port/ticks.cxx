#include "port/ticks.hxx"

#include "port/local_time.hxx"

#include <chrono>
#include <ctime>
#include <thread>

namespace vyk {

namespace {

const std::chrono::steady_clock::time_point s_start = std::chrono::steady_clock::now();

std::uint64_t TicksAt( std::chrono::steady_clock::time_point t )
{
    const double seconds = std::chrono::duration<double>( t - s_start ).count();
    return static_cast<std::uint64_t>( seconds * TicksPerSecond );
}

} // namespace

std::uint32_t MonotonicTicks::now() { return static_cast<std::uint32_t>( TicksAt( std::chrono::steady_clock::now() ) ); }

void MonotonicTicks::sleepTick()
{
    const std::uint64_t next = TicksAt( std::chrono::steady_clock::now() ) + 1;
    const auto boundary = s_start +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>( static_cast<double>( next ) / TicksPerSecond ) );
    std::this_thread::sleep_until( boundary + std::chrono::microseconds( 100 ) );
}

std::uint32_t TicksSinceMidnight()
{
    const std::time_t t = std::time( nullptr );
    std::tm local{};
    LocalTime( t, local );
    const long seconds = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    return static_cast<std::uint32_t>( seconds * TicksPerSecond );
}

} // namespace vyk
