#include "host/coarse_clock.hxx"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
// The BIOS tick count subtracts a steady_clock start time from the coarse clock: both must
// count the same clock, the coarse one only less finely.
TEST( CoarseClock, ReadsTheSteadyClockWithinItsResolution )
{
    auto before = std::chrono::steady_clock::now();
    auto coarse = CoarseSteadyNow();
    auto after = std::chrono::steady_clock::now();
    EXPECT_LE( coarse, after );
    EXPECT_GT( coarse, before - std::chrono::milliseconds( 100 ) );
}
} // namespace
