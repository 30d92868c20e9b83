/*
 * Reads and writes emulated I/O ports and checks the small amount of state behind them. The status
 * and timer ports change with each read, so the tests compare successive reads instead of fixed
 * values. Keyboard and interrupt controller state lives in globals, which the tests set directly
 * before touching a port.
 */
#include "video_test_support.hxx"

#include "bios/ports_timer.hxx"
#include "frontend/globals.hxx"

#include <chrono>

namespace
{
class Ports : public EmulatedPcTest
{
protected:
    void SetUp() override
    {
        EmulatedPcTest::SetUp();
        g_injectedControlC = 0;
    }
};

TEST_F( Ports, ColourStatusTogglesRetraceAndDisplayEnable )
{
    uint8_t first = i8086_invoke_in_byte( 0x3da );
    uint8_t second = i8086_invoke_in_byte( 0x3da );
    // Bits 0 and 3 flip together on each read, so a program that polls for either edge soon gets
    // out of its loop. The third read is back at the first value.
    EXPECT_EQ( 0x09, first ^ second );
    EXPECT_EQ( first, i8086_invoke_in_byte( 0x3da ) );
}

TEST_F( Ports, MonochromeStatusToggles )
{
    uint8_t first = i8086_invoke_in_byte( 0x3ba );
    EXPECT_EQ( 0x80, first ^ i8086_invoke_in_byte( 0x3ba ) );
}

TEST_F( Ports, TimerCountsDown )
{
    uint8_t first = i8086_invoke_in_byte( 0x40 );
    // The cast keeps the comparison in eight bits: after a first read of 0 the next is 0xff, not
    // -1.
    EXPECT_EQ( (uint8_t) ( first - 1 ), i8086_invoke_in_byte( 0x40 ) );
    EXPECT_EQ( (uint8_t) ( first - 2 ), i8086_invoke_in_byte( 0x40 ) );
}

TEST_F( Ports, KeyboardDataIsAReleaseCodeAndLeavesTheKey )
{
    EXPECT_EQ( 0x80, i8086_invoke_in_byte( 0x60 ) );
    g_injectedControlC = 1;
    // 0x2e is the scan code of C, and 0x80 marks a release: 0x80 + 0x2e = 0xae. The count stays at
    // 1 because reading the port doesn't use up the key.
    EXPECT_EQ( 0xae, i8086_invoke_in_byte( 0x60 ) );
    EXPECT_EQ( 1u, g_injectedControlC );
    g_injectedControlC = 0;
}

TEST_F( Ports, OtherPortsReadZero )
{
    EXPECT_EQ( 0, i8086_invoke_in_byte( 0x20 ) );
    EXPECT_EQ( 0, i8086_invoke_in_byte( 0x3d5 ) );
    EXPECT_EQ( 0, i8086_invoke_in_word( 0x3da ) );
}

TEST_F( Ports, EndOfInterruptAllowsTheNextKeyboardInterrupt )
{
    g_int9_pending = true;
    // Only a byte write of 20h to port 20h ends the interrupt; another value, or the same value
    // written as a word, leaves the pending flag set.
    i8086_invoke_out_byte( 0x20, 0x60 );
    EXPECT_TRUE( g_int9_pending );
    i8086_invoke_out_word( 0x20, 0x20 );
    EXPECT_TRUE( g_int9_pending );
    i8086_invoke_out_byte( 0x20, 0x20 );
    EXPECT_FALSE( g_int9_pending );
}

TEST_F( Ports, TickCountIsEighteenAfterOneSecond )
{
    // Moves the start back instead of sleeping. The clock runs at about 18.2 ticks a second, so
    // one second truncates to 18, and the 19th tick comes some 44 ms later, which leaves room for
    // a slow run.
    g_tAppStart = std::chrono::steady_clock::now() - std::chrono::milliseconds( 1000 );
    EXPECT_EQ( 18u, GetBiosDailyTimer() );
    g_tAppStart = std::chrono::steady_clock::now();
    EXPECT_EQ( 0u, GetBiosDailyTimer() );
}
} // namespace
