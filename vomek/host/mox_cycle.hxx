#pragma once
// Holds the emulated processor to a clock rate: after `cycles` cycles in total, at least
// cycles / clock_rate seconds of wall-clock time have passed since Reset.

#include "host/mox_os.hxx"

#include <chrono>
#include <cstdint>

class CPUCycleDelay
{
public:
    explicit CPUCycleDelay( uint64_t clockRateHz = 0 ) : clock_rate( clockRateHz ) { Reset(); }

    void Reset() { start_execution = std::chrono::steady_clock::now(); }
    uint64_t ClockRate() const { return clock_rate; }

    void Delay( uint64_t total_cycles )
    {
        if ( 0 == clock_rate )
            return;
        // Split the product so it cannot overflow for any realistic cycle count.
        uint64_t target_us = ( total_cycles / clock_rate ) * 1000000 + ( total_cycles % clock_rate ) * 1000000 / clock_rate;
        while ( ElapsedMicroseconds() < target_us )
            HostSleepMilliseconds( 1 );
    }

    // The cycles that the clock rate gives the time since Reset (0 without a clock rate): the
    // count a processor reaches that waits in HLT instead of running.
    uint64_t CyclesOfElapsedTime() const
    {
        uint64_t us = ElapsedMicroseconds();
        return ( us / 1000000 ) * clock_rate + ( us % 1000000 ) * clock_rate / 1000000;
    }

private:
    uint64_t ElapsedMicroseconds() const
    {
        auto elapsed = std::chrono::steady_clock::now() - start_execution;
        return (uint64_t) std::chrono::duration_cast<std::chrono::microseconds>( elapsed ).count();
    }

    std::chrono::steady_clock::time_point start_execution;
    uint64_t clock_rate;
};
