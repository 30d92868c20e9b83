/*
 * Checks how the link writes data subpackets and reads them back, on a line made of byte queues.
 * In the round trips one fixture plays both ends: the test sends, takes the bytes the line
 * collected, feeds them back as input and reads them with the same link. Where a header was sent,
 * it has to be read before the data behind it. The other tests compare the bytes on the line, or
 * feed broken input and check the status and the last message reported.
 */
#include "link_fixture.hxx"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace vyk::test {
namespace {

struct EscapeCase
{
    const char * name;
    std::vector<std::uint8_t> data;
    // The expected bytes for `data` alone, without padding or end code. An escaped byte becomes
    // ZDLE (0x18) and the byte with bit 0x40 flipped: 0x11 goes out as 18 51, 0x91 as 18 d1.
    std::string wire;
    bool chat = false;
    bool escapeAll = false;
};

class Escaping : public ::testing::TestWithParam<EscapeCase>
{};

TEST_P( Escaping, PutsTheExpectedBytesOnTheWire )
{
    // Plain bytes around the case, so that it is met at every place of the runs copied whole
    // and of the 32-byte steps.
    for ( std::size_t before = 0; before < 40; ++before )
    {
        LinkFixture f;
        if ( GetParam().chat )
            f.link.activateChat();
        if ( GetParam().escapeAll )
            f.link.escapes().escapeAllControl();
        std::vector<std::uint8_t> data( before, 'a' );
        data.insert( data.end(), GetParam().data.begin(), GetParam().data.end() );
        data.insert( data.end(), 24, 'b' );
        f.link.sendData( data, ZCRCG );
        const std::string wire = std::string( before, 'a' ) + GetParam().wire + std::string( 24, 'b' );
        const std::string sent( f.line.sent() );
        // CRC-16 subpacket: data, ZDLE, end code, two CRC bytes.
        ASSERT_GE( sent.size(), wire.size() + 2 );
        // The comparison stops after the end code, since the CRC behind it changes with the number
        // of bytes before the case.
        EXPECT_EQ( sent.substr( 0, wire.size() + 2 ),
                   wire +
                       "\x18"
                       "i" )
            << before << " bytes before";
    }
}

// A carriage return is escaped only behind '@' or its high twin 0xC0, so the encoder has to
// remember the byte before, even across two runs. The two flags at the end of a row are chat and
// escapeAll. Chat changes the rules: 0x1F is doubled, and 0x91, escaped in the second row, goes
// out plain.
INSTANTIATE_TEST_SUITE_P(
    Table, Escaping,
    ::testing::Values( EscapeCase{ "Zdle", { 0x18 }, "\x18\x58" },
                       EscapeCase{ "XonXoffAndHighTwins", { 0x11, 0x13, 0x91, 0x93 }, "\x18\x51\x18\x53\x18\xd1\x18\xd3" },
                       EscapeCase{ "PlainCarriageReturn", { 'A', 0x0D }, "A\r" },
                       EscapeCase{ "CarriageReturnAfterAt", { '@', 0x0D }, "@\x18\x4d" },
                       EscapeCase{ "HighCarriageReturnAfterHighAt", { 0xC0, 0x8D }, "\xc0\x18\xcd" },
                       EscapeCase{ "ControlPlainByDefault", { 0x01, 0x1F }, "\x01\x1f" },
                       EscapeCase{ "ControlEscapedWithE", { 0x01, 0x81 }, "\x18\x41\x18\xc1", false, true },
                       EscapeCase{ "ChatDoublesUnitSeparator", { 0x1F }, "\x1f\x1f", true },
                       EscapeCase{ "ChatLeavesHighBytesPlain", { 0x91, 0x98 }, "\x91\x98", true } ),
    []( const ::testing::TestParamInfo<EscapeCase> & p ) { return std::string( p.param.name ); } );

class Subpacket : public ::testing::TestWithParam<bool>
{};

TEST_P( Subpacket, EveryByteValueRoundTripsWithEachEndCode )
{
    for ( std::uint8_t end : { ZCRCE, ZCRCG, ZCRCQ, ZCRCW } )
    {
        LinkFixture f;
        f.link.setCrc32( GetParam() );
        // The reader takes its CRC width from the last header read.
        f.link.sendBinaryHeader( Frame::ZDATA, {} );
        // Every byte value in order, then a random mix with escapes at every offset.
        std::vector<std::uint8_t> data( 512 );
        // The counter wraps at 256 when stored in a byte, so 512 entries hold each value twice.
        // With the 7000 random bytes that makes 7512, which still fits in one subpacket of 8192.
        std::iota( data.begin(), data.end(), 0 );
        // A fixed seed gives the same bytes on every run, so a failure can be repeated.
        std::mt19937 random( 7 );
        for ( int i = 0; i < 7000; ++i )
            data.push_back( static_cast<std::uint8_t>( random() ) );
        ASSERT_TRUE( f.link.sendData( data, end ) );
        f.line.feed( f.takeSent() );
        ASSERT_EQ( f.link.readHeader(), Frame::ZDATA );
        std::vector<std::uint8_t> buffer( ZmodemLink::LargestSubpacket );
        const SubpacketRead r = f.link.readData( buffer );
        EXPECT_TRUE( r.endsWith( end ) );
        ASSERT_EQ( r.length, data.size() );
        EXPECT_TRUE( std::equal( data.begin(), data.end(), buffer.begin() ) );
    }
}

TEST_P( Subpacket, CorruptedDataIsAnError )
{
    LinkFixture f;
    f.link.setCrc32( GetParam() );
    f.link.sendBinaryHeader( Frame::ZDATA, {} );
    const std::size_t headerLength = f.line.output.size();
    f.link.sendData( Bytes( "hello world" ), ZCRCW );
    std::vector<std::uint8_t> bytes = f.takeSent();
    // Index 3 of the data is the second 'l' of "hello", which turns from 0x6C into 0x4C, a plain
    // 'L'. Nothing in this text is escaped, so the offset holds, and only the CRC can reveal the
    // damage.
    bytes[headerLength + 3] ^= 0x20;
    f.line.feed( bytes );
    ASSERT_EQ( f.link.readHeader(), Frame::ZDATA );
    std::vector<std::uint8_t> buffer( 64 );
    EXPECT_EQ( f.link.readData( buffer ).status, SubpacketStatus::Error );
    EXPECT_EQ( f.link.errorCount(), 1u );
}

INSTANTIATE_TEST_SUITE_P( Crc, Subpacket, ::testing::Values( false, true ),
                          []( const ::testing::TestParamInfo<bool> & p ) { return p.param ? "Crc32" : "Crc16"; } );

TEST( SubpacketLimit, MoreThan8192BytesIsTooLong )
{
    LinkFixture f;
    // One byte over the limit. The sender does not refuse it here, so it is the reader, with a
    // buffer of exactly the limit, that has to stop.
    std::vector<std::uint8_t> data( ZmodemLink::LargestSubpacket + 1, 'a' );
    f.link.sendData( data, ZCRCW );
    f.line.feed( f.takeSent() );
    std::vector<std::uint8_t> buffer( ZmodemLink::LargestSubpacket );
    EXPECT_EQ( f.link.readData( buffer ).status, SubpacketStatus::Error );
    EXPECT_EQ( f.events.statuses.back(), "Data packet too long" );
}

TEST( SubpacketLimit, Exactly8192BytesAreAccepted )
{
    LinkFixture f;
    std::vector<std::uint8_t> data( ZmodemLink::LargestSubpacket, 'a' );
    f.link.sendData( data, ZCRCW );
    f.line.feed( f.takeSent() );
    std::vector<std::uint8_t> buffer( ZmodemLink::LargestSubpacket );
    const SubpacketRead r = f.link.readData( buffer );
    EXPECT_TRUE( r.endsWith( ZCRCW ) );
    EXPECT_EQ( r.length, data.size() );
}

TEST( SubpacketRead, BadEscapeIsGarbage )
{
    LinkFixture f;
    // After ZDLE, 0x01 is neither an end code nor an escaped byte; an escaped 0x01 would arrive as
    // 0x41.
    f.line.feed( "ab\x18\x01" );
    std::vector<std::uint8_t> buffer( 64 );
    EXPECT_EQ( f.link.readData( buffer ).status, SubpacketStatus::Error );
    EXPECT_EQ( f.events.statuses.back(), "Received garbage" );
}

TEST( SubpacketRead, SilenceIsATimeout )
{
    LinkFixture f;
    // Three data bytes and no end code: the reader waits for more until the test clock, which
    // moves as the line layer waits, reaches the time-out.
    f.line.feed( "abc" );
    std::vector<std::uint8_t> buffer( 64 );
    EXPECT_EQ( f.link.readData( buffer ).status, SubpacketStatus::Timeout );
    EXPECT_EQ( f.events.statuses.back(), "Timeout" );
}

TEST( SubpacketSend, AbortCutsTheSubpacketShortWithoutAnEnd )
{
    LinkFixture f;
    f.link.setAbort( true );
    EXPECT_FALSE( f.link.sendData( Bytes( "data" ), ZCRCE ) );
    // Pushes out what the link still holds, so that the comparison sees everything written: one
    // data byte, with no end code or CRC behind it.
    f.link.flush();
    EXPECT_EQ( f.line.sent(), "d" );
}

TEST( SubpacketSend, ZcrcwIsFollowedByXon )
{
    LinkFixture f;
    f.link.sendData( Bytes( "x" ), ZCRCW );
    // This XON is bare, whereas a 0x11 inside the data would go out as 18 51.
    EXPECT_EQ( f.line.sent().back(), '\x11' );
}

// A wire gets the pauses after headers and ZCRCW and every subpacket as it ends; a pipe or
// socket holds the bytes for the other side, so the pauses go and subpackets that follow one
// another at once leave together.
struct PacingCase
{
    const char * name;
    bool buffered;
    std::uint32_t ticksAfterHeaderAndZcrcw;
    bool zcrcgLeavesAtOnce;
};

class Pacing : public ::testing::TestWithParam<PacingCase>
{};

TEST_P( Pacing, FollowsTheKindOfLine )
{
    LinkFixture f;
    f.line.buffered = GetParam().buffered;
    f.link.sendBinaryHeader( Frame::ZFILE, {} );
    f.link.sendData( Bytes( "info" ), ZCRCW );
    // Two pauses on a wire, one for the header and one for ZCRCW; none on a pipe or socket.
    EXPECT_EQ( f.clock.ticks, GetParam().ticksAfterHeaderAndZcrcw );
    // Empties the output, so that the next check sees only whether the ZCRCG subpacket has left.
    f.takeSent();
    f.link.sendData( Bytes( "data" ), ZCRCG );
    EXPECT_EQ( !f.line.output.empty(), GetParam().zcrcgLeavesAtOnce );
    f.link.sendData( Bytes( "end" ), ZCRCE );
    f.line.feed( f.takeSent() );
    std::vector<std::uint8_t> buffer( 64 );
    // Held back or not, both subpackets have to arrive whole and in order.
    EXPECT_TRUE( f.link.readData( buffer ).endsWith( ZCRCG ) );
    EXPECT_TRUE( f.link.readData( buffer ).endsWith( ZCRCE ) );
}

INSTANTIATE_TEST_SUITE_P( Lines, Pacing,
                          ::testing::Values( PacingCase{ "Wire", false, 2 * PauseTicks( 100 ), true },
                                             PacingCase{ "PipeOrSocket", true, 0, false } ),
                          []( const ::testing::TestParamInfo<PacingCase> & p ) { return std::string( p.param.name ); } );

} // namespace
} // namespace vyk::test
