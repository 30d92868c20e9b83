// The receiver against a sender that goes quiet, or streams on after a ZRPOS: what it sends
// back, in order, when its ZACK or ZRPOS seems lost on the way.

#include "link_fixture.hxx"
#include "run_program.hxx"
#include "session/file_receiver.hxx"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vyk::test {
namespace {

struct SentHeader
{
    int type;
    std::uint32_t position;
    bool operator==( const SentHeader & ) const = default;
};

// The hex headers among the bytes the receiver sent, in order.
std::vector<SentHeader> HexHeaders( std::string_view sent )
{
    std::vector<SentHeader> headers;
    const std::string_view start = "**\x18"
                                   "B";
    for ( std::size_t at = sent.find( start ); at != std::string_view::npos; at = sent.find( start, at + 1 ) )
    {
        const std::string digits( sent.substr( at + start.size(), 10 ) );
        if ( digits.size() < 10 )
            break;
        std::uint32_t position = 0;
        for ( int i = 3; i >= 0; --i )
            position = position << 8 | static_cast<std::uint32_t>( std::stoul( digits.substr( 2 + 2 * i, 2 ), nullptr, 16 ) );
        headers.push_back( { static_cast<int>( std::stoul( digits.substr( 0, 2 ), nullptr, 16 ) ), position } );
    }
    return headers;
}

TEST( ReceiverRepeat, ALostZackOrZrposIsSentOnceMoreAfterAQuietSpell )
{
    // The sender's side: a file offer and one subpacket ended by ZCRCW, then silence, as when
    // the receiver's ZACK never reaches it.
    LinkFixture sender;
    const std::string info = std::string( "a.txt" ) + '\0' + "5 0 0 0 1 5" + '\0';
    sender.link.sendBinaryHeader( Frame::ZFILE, FlagBytes( ZCBIN ) );
    sender.link.sendData( std::span<const std::uint8_t>( reinterpret_cast<const std::uint8_t *>( info.data() ), info.size() ),
                          ZCRCW );
    sender.link.sendBinaryHeader( Frame::ZDATA, PositionBytes( 0 ) );
    const std::string data = "hello";
    sender.link.sendData( std::span<const std::uint8_t>( reinterpret_cast<const std::uint8_t *>( data.data() ), data.size() ),
                          ZCRCW );

    const TempDir dir;

    LinkFixture receiver;
    receiver.line.feed( sender.takeSent() );
    int exitCode = 0;
    StatusConfig config;
    config.sending = false;
    TransferStatus status( receiver.clock, config, exitCode, nullptr, nullptr );
    ReceiverOptions options;
    options.names.target.directory = dir.path();
    ReceiveBatch( receiver.link, status, options );
    const std::vector<std::uint8_t> bytes = receiver.takeSent();
    const std::vector<SentHeader> headers = HexHeaders( { reinterpret_cast<const char *>( bytes.data() ), bytes.size() } );

    constexpr int ZrInit = static_cast<int>( Frame::ZRINIT );
    constexpr int ZRpos = static_cast<int>( Frame::ZRPOS );
    constexpr int ZAck = static_cast<int>( Frame::ZACK );
    // The ZACK once more after the quiet spell, then the full timeout and a ZRPOS, which is
    // repeated once in its turn; each further timeout brings one new ZRPOS and its repeat.
    const std::vector<SentHeader> expected = { { ZRpos, 0 }, { ZAck, 5 }, { ZAck, 5 }, { ZRpos, 5 }, { ZRpos, 5 }, { ZRpos, 5 } };
    ASSERT_GT( headers.size(), expected.size() );
    EXPECT_EQ( headers[0].type, ZrInit );
    EXPECT_EQ( std::vector<SentHeader>( headers.begin() + 1, headers.begin() + 1 + static_cast<std::ptrdiff_t>( expected.size() ) ),
               expected );
}

struct LeftoverCase
{
    int leftovers; // headers of an earlier restart that arrive after the first ZRPOS
    int copies;    // the ZRPOS sent again while they arrive
};

void PrintTo( const LeftoverCase & c, std::ostream * os ) { *os << c.leftovers << " leftovers"; }

class ReceiverLeftovers : public ::testing::TestWithParam<LeftoverCase>
{};

// Each leftover header takes ten ticks to arrive, more than the spell between two copies of the
// ZRPOS, so every one brings a copy until the copies are used up; the last copy keeps the rest
// inside the spell.
TEST_P( ReceiverLeftovers, TheZrposGoesOutAgainWhileLeftoversArriveAFewTimes )
{
    const LeftoverCase c = GetParam();
    LinkFixture sender;
    const std::string info = std::string( "a.txt" ) + '\0' + "5 0 0 0 1 5" + '\0';
    sender.link.sendBinaryHeader( Frame::ZFILE, FlagBytes( ZCBIN ) );
    sender.link.sendData( std::span<const std::uint8_t>( reinterpret_cast<const std::uint8_t *>( info.data() ), info.size() ),
                          ZCRCW );
    for ( int i = 0; i < c.leftovers; ++i )
        sender.link.sendBinaryHeader( Frame::ZDATA, PositionBytes( 4096 ) );
    sender.link.sendBinaryHeader( Frame::ZDATA, PositionBytes( 0 ) );
    const std::string data = "hello";
    sender.link.sendData( std::span<const std::uint8_t>( reinterpret_cast<const std::uint8_t *>( data.data() ), data.size() ),
                          ZCRCE );
    sender.link.sendBinaryHeader( Frame::ZEOF, PositionBytes( 5 ) );
    sender.link.sendHexHeader( Frame::ZFIN, PositionBytes( 0 ) );
    sender.line.feed( std::string_view( "OO" ) );

    const TempDir dir;
    LinkFixture receiver;
    receiver.line.feed( sender.takeSent() );
    receiver.line.ticksPerByte = 1;
    int exitCode = 0;
    StatusConfig config;
    config.sending = false;
    TransferStatus status( receiver.clock, config, exitCode, nullptr, nullptr );
    ReceiverOptions options;
    options.names.target.directory = dir.path();
    EXPECT_EQ( ReceiveBatch( receiver.link, status, options ).exitCode, 0 );
    const std::vector<std::uint8_t> bytes = receiver.takeSent();
    const std::vector<SentHeader> headers = HexHeaders( { reinterpret_cast<const char *>( bytes.data() ), bytes.size() } );

    constexpr int ZrInit = static_cast<int>( Frame::ZRINIT );
    constexpr int ZRpos = static_cast<int>( Frame::ZRPOS );
    std::vector<SentHeader> expected = { { ZrInit, 0 } };
    expected.insert( expected.end(), 1 + c.copies, SentHeader{ ZRpos, 0 } );
    expected.push_back( { ZrInit, 0 } );
    ASSERT_GT( headers.size(), expected.size() );
    std::vector<SentHeader> got( headers.begin(), headers.begin() + static_cast<std::ptrdiff_t>( expected.size() ) );
    for ( SentHeader & h : got )
        if ( h.type == ZrInit )
            h.position = 0; // the flags, not a position
    EXPECT_EQ( got, expected );
}

INSTANTIATE_TEST_SUITE_P( Table, ReceiverLeftovers,
                          ::testing::Values( LeftoverCase{ 0, 0 }, LeftoverCase{ 1, 1 }, LeftoverCase{ 5, 5 },
                                             LeftoverCase{ 8, 8 }, LeftoverCase{ 12, 8 } ),
                          []( const auto & param_info ) { return std::to_string( param_info.param.leftovers ) + "Leftovers"; } );

} // namespace
} // namespace vyk::test
