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
    EXPECT_TRUE( window.fills( 1500 ) );
}

TEST( SendWindow, NoBufferLengthNeverInterrupts )
{
    SendWindow window( 0 );
    for ( int i = 0; i < 100; ++i )
        EXPECT_FALSE( window.fills( 8192 ) );
}

} // namespace
} // namespace vyk
