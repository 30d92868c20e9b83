#include "link_fixture.hxx"

#include <gtest/gtest.h>

namespace vyk::test {
namespace {

TEST( ReadByte, DropsXonAndXoff )
{
    LinkFixture f;
    f.line.feed( "\x11\x13z" );
    const LineByte b = f.link.readByte();
    ASSERT_TRUE( b.isByte() );
    EXPECT_EQ( b.value, 'z' );
}

TEST( ReadByte, TimesOutAfterTheGivenTicks )
{
    LinkFixture f;
    EXPECT_EQ( f.link.readByte( 5 ).status, LineStatus::Timeout );
    EXPECT_EQ( f.clock.ticks, 6u );
}

TEST( ReadByte, WithoutChatUnitSeparatorIsData )
{
    LinkFixture f;
    f.line.feed( "\x1f" );
    EXPECT_EQ( f.link.readByte().value, 0x1F );
}

TEST( ReadByte, ChatCharacterIsTakenOutOfTheStream )
{
    LinkFixture f;
    f.link.activateChat();
    f.line.feed( std::string( "\x1fh" ) + static_cast<char>( 'h' ^ 0xFF ) + "A" );
    EXPECT_EQ( f.link.readByte().value, 'A' );
    EXPECT_EQ( f.events.chat, "h" );
}

TEST( ReadByte, DoubledUnitSeparatorIsOneDataByte )
{
    LinkFixture f;
    f.link.activateChat();
    f.line.feed( "\x1f\x1fQ" );
    EXPECT_EQ( f.link.readByte().value, 0x1F );
    EXPECT_EQ( f.link.readByte().value, 'Q' );
}

TEST( ReadByte, UnitSeparatorWithoutCheckLosesTheFirstByte )
{
    LinkFixture f;
    f.link.activateChat();
    f.line.feed( "\x1f"
                 "ab" );
    EXPECT_EQ( f.link.readByte().value, 'b' );
    EXPECT_TRUE( f.events.chat.empty() );
}

TEST( Peek, ShowsChatAndKeepsADoubledSeparatorForTheReader )
{
    LinkFixture f;
    f.link.activateChat();
    f.line.feed( std::string( "\x1fk" ) + static_cast<char>( 'k' ^ 0xFF ) + "\x1f\x1f" );
    EXPECT_TRUE( f.link.peek() );
    EXPECT_EQ( f.events.chat, "k" );
    EXPECT_EQ( f.link.readByte().value, 0x1F );
    EXPECT_FALSE( f.link.peek() );
}

TEST( ChatCharacter, GoesOutWithItsCheckByteOnlyWhileChatRuns )
{
    LinkFixture f;
    EXPECT_FALSE( f.link.sendChatCharacter( 'x' ) );
    f.link.activateChat();
    EXPECT_TRUE( f.link.sendChatCharacter( 'x' ) );
    EXPECT_EQ( f.line.sent(), std::string( "\x1fx" ) + static_cast<char>( 'x' ^ 0xFF ) );
}

TEST( Drain, DiscardsEverythingWaiting )
{
    LinkFixture f;
    f.line.feed( "some bytes" );
    f.link.drain();
    EXPECT_TRUE( f.line.pending() == 0 );
}

TEST( CancelSequence, IsXonEightCansAndTenBackspaces )
{
    LinkFixture f;
    f.line.feed( "pending" );
    f.link.put( 'x' );
    f.link.sendCancel();
    const std::string expected = std::string( 1, '\x11' ).append( 8, '\x18' ).append( 10, '\x08' );
    EXPECT_EQ( f.line.sent(), expected );
    EXPECT_TRUE( f.line.pending() == 0 );
}

TEST( CancelSequence, StopsWhileCtsIsLow )
{
    LinkFixture f;
    f.line.ctsOn = false;
    f.link.sendCancel();
    EXPECT_TRUE( f.line.output.empty() );
}

TEST( Flush, CtsThatNeverComesAbortsAndDiscards )
{
    LinkOptions options;
    options.timeoutSeconds = 30;
    LinkFixture f( options );
    f.line.ctsOn = false;
    f.link.put( 'x' );
    f.link.flush();
    EXPECT_TRUE( f.link.aborted() );
    EXPECT_TRUE( f.line.output.empty() );
    f.line.ctsOn = true;
    f.link.flush();
    EXPECT_TRUE( f.line.output.empty() );
}

TEST( Flush, WithoutFlowControlCtsIsNotAwaited )
{
    LinkOptions options;
    options.ctsFlowControl = false;
    LinkFixture f( options );
    f.line.ctsOn = false;
    f.link.put( 'x' );
    f.link.flush();
    EXPECT_EQ( f.line.sent(), "x" );
    EXPECT_EQ( f.link.flowStops(), 0u );
}

TEST( Attention, SendsBytesBreaksAndPausesUpToTheZeroByte )
{
    LinkFixture f;
    const std::vector<std::uint8_t> attention = { 'a', 0xDD, 'b', 0xDE, 'c', 0, 'd' };
    f.link.sendAttention( attention );
    EXPECT_EQ( f.line.sent(), "abc" );
    EXPECT_EQ( f.line.breaks, 1 );
    EXPECT_EQ( f.clock.ticks, PauseTicks( 1000 ) );
}

TEST( Pause, CountsTickChanges )
{
    EXPECT_EQ( PauseTicks( 100 ), 2u );
    EXPECT_EQ( PauseTicks( 1000 ), 18u );
}

} // namespace
} // namespace vyk::test
