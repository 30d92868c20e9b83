// The receiver's wait for a file against scripted senders on a test line.

#include "link_fixture.hxx"
#include "session/receiver_handshake.hxx"

#include <gtest/gtest.h>

namespace vyk::test {
namespace {

// Bytes a sender would put on the line, framed by a second link.
struct Script
{
    Script() : link( line, clock, events, LinkOptions{} ) {}
    Script & hex( Frame type, HeaderBytes bytes = {} )
    {
        link.sendHexHeader( type, bytes );
        return *this;
    }
    Script & binary( Frame type, std::string_view data, std::uint8_t end = ZCRCW )
    {
        link.sendBinaryHeader( type, {} );
        link.sendData( std::span<const std::uint8_t>( reinterpret_cast<const std::uint8_t *>( data.data() ), data.size() ), end );
        return *this;
    }
    Script & raw( std::string_view bytes )
    {
        line.output.insert( line.output.end(), bytes.begin(), bytes.end() );
        return *this;
    }
    FakeClock clock;
    TestLine line{ clock };
    LinkEvents events;
    ZmodemLink link;
};

// The headers in what the receiver sent, in order.
std::vector<Frame> HeadersIn( const std::vector<std::uint8_t> & bytes )
{
    LinkFixture reader;
    reader.line.feed( bytes );
    std::vector<Frame> frames;
    for ( Frame f; ( f = reader.link.readHeader() ) != Frame::Timeout; )
        if ( static_cast<int>( f ) >= 0 )
            frames.push_back( f );
    return frames;
}

TEST( WaitForFile, AnnouncesItselfAndTakesTheFileInformation )
{
    LinkFixture f;
    Script s;
    s.binary( Frame::ZFILE,
              std::string( "a.txt\0"
                           "3 0 0",
                           11 ) );
    f.line.feed( s.line.output );
    ReceiverBatch batch;
    EXPECT_EQ( WaitForFile( f.link, ReceiverWishes{ true, true }, batch ), Frame::ZFILE );
    EXPECT_EQ( std::string( batch.fileInfo.begin(), batch.fileInfo.end() ),
               std::string( "a.txt\0"
                            "3 0 0",
                            11 ) );
    LinkFixture reader;
    reader.line.feed( f.line.output );
    ASSERT_EQ( reader.link.readHeader(), Frame::ZRINIT );
    EXPECT_EQ( reader.link.lastHeader().f0(), CANFDX | CANOVIO | CANBRK | CANFC32 );
    EXPECT_EQ( reader.link.lastHeader().f1(), TimeSyncOffer );
}

TEST( WaitForFile, CommandIsNeverRunOnlyAnsweredWithZcompl )
{
    LinkFixture f;
    Script s;
    s.binary( Frame::ZCOMMAND, "rm -rf /" ).hex( Frame::ZFIN ).raw( "OO" );
    f.line.feed( s.line.output );
    ReceiverBatch batch;
    EXPECT_EQ( WaitForFile( f.link, ReceiverWishes{}, batch ), Frame::ZCOMPL );
    const std::vector<Frame> sent = HeadersIn( f.line.output );
    ASSERT_GE( sent.size(), 2u );
    EXPECT_EQ( sent[0], Frame::ZRINIT );
    EXPECT_EQ( sent[1], Frame::ZCOMPL );
    EXPECT_EQ( sent.back(), Frame::ZFIN );
}

TEST( WaitForFile, AttentionStringFromZsinitIsKeptAndAcknowledged )
{
    LinkFixture f;
    Script s;
    s.binary( Frame::ZSINIT, std::string( "\x03\xdd", 2 ) )
        .binary( Frame::ZFILE,
                 std::string( "b\0"
                              "1",
                              3 ) );
    f.line.feed( s.line.output );
    ReceiverBatch batch;
    EXPECT_EQ( WaitForFile( f.link, ReceiverWishes{}, batch ), Frame::ZFILE );
    EXPECT_EQ( batch.attention[0], 0x03 );
    EXPECT_EQ( batch.attention[1], 0xDD );
    EXPECT_EQ( batch.attention[2], 0 );
    const std::vector<Frame> sent = HeadersIn( f.line.output );
    ASSERT_EQ( sent.size(), 2u );
    EXPECT_EQ( sent[1], Frame::ZACK );
}

TEST( WaitForFile, OverlongAttentionIsRefused )
{
    LinkFixture f;
    Script s;
    s.binary( Frame::ZSINIT, std::string( 40, 'x' ) );
    f.line.feed( s.line.output );
    ReceiverBatch batch;
    WaitForFile( f.link, ReceiverWishes{}, batch );
    EXPECT_EQ( batch.attention[0], 0 );
    const std::vector<Frame> sent = HeadersIn( f.line.output );
    ASSERT_GE( sent.size(), 2u );
    EXPECT_EQ( sent[1], Frame::ZNAK );
}

TEST( WaitForFile, EmptyBatchEndsWithZfinAndOverAndOut )
{
    LinkFixture f;
    Script s;
    s.hex( Frame::ZFIN ).raw( "OO" );
    f.line.feed( s.line.output );
    ReceiverBatch batch;
    EXPECT_EQ( WaitForFile( f.link, ReceiverWishes{}, batch ), Frame::ZCOMPL );
    EXPECT_EQ( f.events.statuses.front(), "Empty batch transfer" );
}

TEST( WaitForFile, FreeSpaceQuestionIsAnswered )
{
    LinkFixture f;
    Script s;
    s.hex( Frame::ZFREECNT ).hex( Frame::ZFIN ).raw( "OO" );
    f.line.feed( s.line.output );
    ReceiverBatch batch;
    EXPECT_EQ( WaitForFile( f.link, ReceiverWishes{}, batch ), Frame::ZCOMPL );
    const std::vector<Frame> sent = HeadersIn( f.line.output );
    ASSERT_GE( sent.size(), 2u );
    EXPECT_EQ( sent[1], Frame::ZACK );
}

TEST( WaitForFile, AnotherReceiverIsAnEcho )
{
    LinkFixture f;
    Script s;
    s.hex( Frame::ZRINIT );
    f.line.feed( s.line.output );
    ReceiverBatch batch;
    EXPECT_EQ( WaitForFile( f.link, ReceiverWishes{}, batch ), Frame::Error );
    EXPECT_EQ( f.events.statuses.back(), "got Zmodem echo" );
}

TEST( WaitForFile, SilentSenderGivesUpAfterTheRetries )
{
    LinkFixture f;
    ReceiverBatch batch;
    EXPECT_EQ( WaitForFile( f.link, ReceiverWishes{ true, false, false, 30 }, batch ), Frame::Error );
    EXPECT_EQ( HeadersIn( f.line.output ).size(), 3u ); // timeout / 10 announcements
}

TEST( ReceiverBatchEnd, SecondZfinHandlingEndsSpecially )
{
    LinkFixture f;
    Script s;
    s.hex( Frame::ZFIN ).hex( Frame::ZFIN );
    f.line.feed( s.line.output );
    ReceiverBatch batch;
    EXPECT_FALSE( ReceiverBatchEnd( f.link, ReceiverWishes{ true, false, true }, batch ) );
    EXPECT_EQ( f.line.sent().substr( f.line.sent().size() - 2 ), "OO" );
}

TEST( ReceiverBatchEnd, WithoutSecondZfinHandlingAZfinIsAnsweredAgain )
{
    LinkFixture f;
    Script s;
    s.hex( Frame::ZFIN ).raw( "OO" );
    f.line.feed( s.line.output );
    ReceiverBatch batch;
    EXPECT_TRUE( ReceiverBatchEnd( f.link, ReceiverWishes{}, batch ) );
}

} // namespace
} // namespace vyk::test
