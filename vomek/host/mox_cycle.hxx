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
        for ( ;; )
        {
            auto elapsed = std::chrono::steady_clock::now() - start_execution;
            if ( (uint64_t) std::chrono::duration_cast<std::chrono::microseconds>( elapsed ).count() >= target_us )
                break;
            HostSleepMilliseconds( 1 );
        }
    }

private:
    std::chrono::steady_clock::time_point start_execution;
    uint64_t clock_rate;
};
