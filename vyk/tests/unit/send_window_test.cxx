/*
 * Checks two limits on how much goes out before the sender has to wait. SendWindow adds up the
 * block lengths given to fills() since the last restart() and reports when a limit is reached.
 * InFlightBound derives its limit from errors and clean windows, with 0 for no limit.
 */
#include "zmodem/in_flight_bound.hxx"
#include "zmodem/send_window.hxx"

#include <gtest/gtest.h>

namespace vyk {
namespace {

TEST( SendWindow, EverySecondKilobyteBlockWaitsFor2048ByteBuffer )
{
    SendWindow window( 2048 );
    window.restart();
    EXPECT_FALSE( window.fills( 1024 ) );
    EXPECT_TRUE( window.fills( 1024 ) );
    window.restart();
    EXPECT_FALSE( window.fills( 1024 ) );
    // 1024 + 1500 = 2524 overshoots 2048, so passing the limit closes the window just as meeting
    // it does.
    EXPECT_TRUE( window.fills( 1500 ) );
}

TEST( SendWindow, NoBufferLengthNeverInterrupts )
{
    SendWindow window( 0 );
    for ( int i = 0; i < 100; ++i )
        EXPECT_FALSE( window.fills( 8192 ) );
}

TEST( SendWindow, ABoundOnTheBytesInFlightClosesItToo )
{
    SendWindow window( 0 );
    window.bound( 4096 );
    window.restart();
    EXPECT_FALSE( window.fills( 2048 ) );
    EXPECT_TRUE( window.fills( 2048 ) );
    // Zero takes the bound away, so 8192 bytes no longer close the window.
    window.bound( 0 );
    window.restart();
    EXPECT_FALSE( window.fills( 8192 ) );
}

TEST( InFlightBound, TightensWithErrorsAndLoosensWithCleanWindows )
{
    InFlightBound flight( true );
    EXPECT_EQ( flight.bytes(), 0u );
    flight.error();
    EXPECT_EQ( flight.bytes(), InFlightBound::First );
    for ( int i = 0; i < 10; ++i )
        flight.error();
    EXPECT_EQ( flight.bytes(), InFlightBound::Tightest );
    flight.clean();
    EXPECT_EQ( flight.bytes(), 2 * InFlightBound::Tightest );
    for ( int i = 0; i < 10; ++i )
        flight.clean();
    EXPECT_EQ( flight.bytes(), 0u ); // streaming freely again
}

TEST( InFlightBound, ALineWithoutADeepBufferNeverBounds )
{
    InFlightBound flight( false );
    flight.error();
    flight.error();
    EXPECT_EQ( flight.bytes(), 0u );
}

} // namespace
} // namespace vyk
