#pragma once
// Timer ticks at the PC rate of 18.2065 per second; every wait of the program counts them.

#include <cstdint>

namespace vyk {

inline constexpr double TicksPerSecond = 18.2065;

class TickClock
{
public:
    virtual ~TickClock() = default;
    virtual std::uint32_t now() = 0;
    // Sleeps until the tick count has changed.
    virtual void sleepTick() = 0;
};

// Ticks from the monotonic clock, counted from the first use.
class MonotonicTicks final : public TickClock
{
public:
    std::uint32_t now() override;
    void sleepTick() override;
};

// Ticks since local midnight, as the PC's BIOS count: the reference for time-of-day limits.
std::uint32_t TicksSinceMidnight();

// A wait of `ticks` ends at the first tick count more than `ticks` after its start; a count
// that goes backwards restarts the wait from the new count.
class TickWait
{
public:
    TickWait( TickClock & clock, std::uint32_t ticks ) : clock_( clock ), start_( clock.now() ), ticks_( ticks ) {}
    bool expired()
    {
        const std::uint32_t t = clock_.now();
        if ( t < start_ )
            start_ = t;
        return t - start_ > ticks_;
    }

private:
    TickClock & clock_;
    std::uint32_t start_;
    std::uint32_t ticks_;
};

// Number of tick changes that make a pause of `ms` milliseconds (100 ms: 2, 1000 ms: 18).
inline std::uint32_t PauseTicks( std::uint32_t ms ) { return static_cast<std::uint32_t>( ms / 54.9254 + 0.5 ); }

} // namespace vyk
