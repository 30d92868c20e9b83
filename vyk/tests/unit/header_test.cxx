#include "link_fixture.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace vyk::test {
namespace {

// CRC-16/XMODEM computed bit by bit, independent of the table-driven one under test.
std::uint16_t BitwiseCrc16( std::initializer_list<std::uint8_t> bytes )
{
    std::uint16_t crc = 0;
    for ( std::uint8_t b : bytes )
    {
        crc ^= static_cast<std::uint16_t>( b << 8 );
        for ( int i = 0; i < 8; ++i )
            crc = static_cast<std::uint16_t>( crc & 0x8000 ? ( crc << 1 ) ^ 0x1021 : crc << 1 );
    }
    return crc;
}

TEST( HexHeader, ZrinitIsWrittenAsLowerCaseHexWithCrcCrLfAndXon )
{
    LinkFixture f;
    f.link.sendHexHeader( Frame::ZRINIT, { 0x00, 0x00, 0x00, 0x27 } );
    char crc[5];
    std::snprintf( crc, sizeof crc, "%04x", BitwiseCrc16( { 0x01, 0x00, 0x00, 0x00, 0x27 } ) );
    EXPECT_EQ( f.line.sent(),
               std::string( "**\x18"
                            "B0100000027" ) +
                   crc + "\r\x8a\x11" );
}

TEST( HexHeader, ZfinAndZackCarryNoXon )
{
    for ( Frame type : { Frame::ZFIN, Frame::ZACK } )
    {
        LinkFixture f;
        f.link.sendHexHeader( type, {} );
        EXPECT_EQ( f.line.sent().back(), '\x8a' );
    }
}

TEST( HexHeader, ReadsBackTypePositionAndForm )
{
    LinkFixture f;
    f.link.sendHexHeader( Frame::ZRPOS, PositionBytes( 0x12345678 ) );
    f.line.feed( f.takeSent() );
    EXPECT_EQ( f.link.readHeader(), Frame::ZRPOS );
    EXPECT_EQ( f.link.lastHeader().position(), 0x12345678u );
    EXPECT_EQ( f.link.lastHeader().form, HeaderForm::Hex );
}

TEST( HexHeader, UpperCaseDigitsAreRejected )
{
    LinkFixture f;
    f.link.sendHexHeader( Frame::ZRPOS, { 0xAB, 0xCD, 0xEF, 0x00 } );
    std::vector<std::uint8_t> upper = f.takeSent();
    std::transform( upper.begin(), upper.end(), upper.begin(), []( std::uint8_t c ) { return c >= 'a' && c <= 'f' ? c - 32 : c; } );
    f.line.feed( upper );
    EXPECT_EQ( f.link.readHeader(), Frame::Error );
}

TEST( HexHeader, BadCrcIsCountedAsError )
{
    LinkFixture f;
    f.link.sendHexHeader( Frame::ZRPOS, PositionBytes( 100 ) );
    std::vector<std::uint8_t> bytes = f.takeSent();
    bytes[6] = '9'; // first digit of P0
    f.line.feed( bytes );
    EXPECT_EQ( f.link.readHeader(), Frame::Error );
    EXPECT_EQ( f.link.errorCount(), 1u );
}

struct BinaryCase
{
    bool crc32;
    HeaderForm form;
};

class BinaryHeader : public ::testing::TestWithParam<BinaryCase>
{};

TEST_P( BinaryHeader, RoundTripsEveryPositionByte )
{
    LinkFixture f;
    f.link.setCrc32( GetParam().crc32 );
    // Bytes that need escaping on the way.
    f.link.sendBinaryHeader( Frame::ZDATA, { 0x18, 0x11, 0x93, 0x7F } );
    f.line.feed( f.takeSent() );
    EXPECT_EQ( f.link.readHeader(), Frame::ZDATA );
    EXPECT_EQ( f.link.lastHeader().position(), 0x7F931118u );
    EXPECT_EQ( f.link.lastHeader().form, GetParam().form );
}

TEST_P( BinaryHeader, CorruptedByteIsAnError )
{
    LinkFixture f;
    f.link.setCrc32( GetParam().crc32 );
    f.link.sendBinaryHeader( Frame::ZDATA, PositionBytes( 4096 ) );
    std::vector<std::uint8_t> bytes = f.takeSent();
    bytes[4] ^= 0x01;
    f.line.feed( bytes );
    EXPECT_EQ( f.link.readHeader(), Frame::Error );
    EXPECT_EQ( f.link.errorCount(), 1u );
}

INSTANTIATE_TEST_SUITE_P( Forms, BinaryHeader,
                          ::testing::Values( BinaryCase{ false, HeaderForm::Binary16 }, BinaryCase{ true, HeaderForm::Binary32 } ) );

TEST( HeaderSearch, FiveCansDoNotCancelButSixDo )
{
    LinkFixture five;
    five.link.sendHexHeader( Frame::ZRINIT, {} );
    const std::vector<std::uint8_t> header = five.takeSent();
    five.line.feed( "\x18\x18\x18\x18\x18" );
    five.line.feed( header );
    EXPECT_EQ( five.link.readHeader(), Frame::ZRINIT );

    LinkFixture six;
    six.line.feed( "\x18\x18\x18\x18\x18\x18" );
    six.line.feed( header );
    EXPECT_EQ( six.link.readHeader(), Frame::ZCAN );
}

TEST( HeaderSearch, FiveCansInsideABinaryHeaderCancel )
{
    LinkFixture f;
    f.line.feed( "*\x18"
                 "A\x18\x18\x18\x18\x18" );
    EXPECT_EQ( f.link.readHeader(), Frame::ZCAN );
    ASSERT_FALSE( f.events.statuses.empty() );
    EXPECT_EQ( f.events.statuses.back(), "Sender cancelled" );
}

TEST( HeaderSearch, GarbageBeyondHalfASecondOfLineIsAHeaderError )
{
    LinkOptions options;
    options.lineSpeed = 300; // 150 bytes of garbage allowed
    LinkFixture f( options );
    f.line.feed( std::string( 151, 'x' ) );
    EXPECT_EQ( f.link.readHeader(), Frame::Error );
    EXPECT_EQ( f.events.statuses.back(), "Header Error" );

    LinkFixture g( options );
    g.link.sendHexHeader( Frame::ZACK, {} );
    const std::vector<std::uint8_t> header = g.takeSent();
    g.line.feed( std::string( 150, 'x' ) );
    g.line.feed( header );
    EXPECT_EQ( g.link.readHeader(), Frame::ZACK );
}

TEST( HeaderSearch, NothingArrivingIsATimeout )
{
    LinkFixture f;
    EXPECT_EQ( f.link.readHeader(), Frame::Timeout );
    EXPECT_GT( f.clock.ticks, ZmodemLink::DefaultReadTicks );
}

TEST( HeaderSearch, LostCarrierIsReported )
{
    LinkFixture f;
    f.line.carrierOn = false;
    EXPECT_EQ( f.link.readHeader(), Frame::CarrierLost );
    EXPECT_EQ( f.events.statuses.back(), "Carrier lost" );
}

TEST( HeaderSearch, IgnoredCarrierWaitsForTheTimeout )
{
    LinkOptions options;
    options.ignoreCarrier = true;
    LinkFixture f( options );
    f.line.carrierOn = false;
    EXPECT_EQ( f.link.readHeader(), Frame::Timeout );
}

} // namespace
} // namespace vyk::test
