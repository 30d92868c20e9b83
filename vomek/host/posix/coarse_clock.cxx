/*
 * Reads the kernel's coarse monotonic clock, cheaper but advancing only in ticks, as a
 * steady_clock time point, with steady_clock itself as the fallback.
 */
#include "host/coarse_clock.hxx"

#include <time.h>

std::chrono::steady_clock::time_point CoarseSteadyNow()
{
    timespec ts;
    if ( 0 != clock_gettime( CLOCK_MONOTONIC_COARSE, &ts ) )
        return std::chrono::steady_clock::now();
    auto since_epoch = std::chrono::seconds( ts.tv_sec ) + std::chrono::nanoseconds( ts.tv_nsec );
    return std::chrono::steady_clock::time_point( std::chrono::duration_cast<std::chrono::steady_clock::duration>( since_epoch ) );
}
