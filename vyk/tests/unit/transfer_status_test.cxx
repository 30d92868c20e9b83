// The status screen's figures, drawn into a text screen in memory.

#include "screen/transfer_status.hxx"
#include "test_line.hxx"

#include <gtest/gtest.h>

namespace vyk {
namespace {

using test::FakeClock;
using test::TestLine;

// Status and link need each other: the link takes the status in its constructor, and attach() then
// gives the status its link. Both also work on the clock, line, screen and exitCode above them, so
// these must be declared first in order to outlive them.
struct StatusFixture
{
    FakeClock clock;
    TestLine line{ clock };
    TextScreen screen;
    int exitCode = 0;
    StatusConfig config;
    std::unique_ptr<TransferStatus> status;
    std::unique_ptr<ZmodemLink> link;

    explicit StatusFixture( bool sending = true )
    {
        config.sending = sending;
        status = std::make_unique<TransferStatus>( clock, config, exitCode, &screen, nullptr );
        link = std::make_unique<ZmodemLink>( line, clock, *status, LinkOptions{} );
        status->attach( *link );
    }
    // Takes the row first, while screen.at() takes the column first.
    std::string row( int number, int column, int length ) const
    {
        std::u32string text;
        for ( int c = column; c < column + length; ++c )
            text += screen.at( c, number ).character;
        std::string out;
        // A non-ASCII cell becomes one '#', so the result keeps one char per cell and positions
        // still match.
        for ( char32_t ch : text )
            out.push_back( ch < 0x80 ? static_cast<char>( ch ) : '#' );
        return out;
    }
};

TEST( TransferStatus, FileFiguresAtTheirPlaces )
{
    StatusFixture f;
    f.status->file().name = "report.txt";
    f.status->file().size = 10000;
    f.status->fileDisplay();
    f.status->file().transferStart = f.clock.now();
    f.status->file().bytesThisTransfer = 4000;
    f.clock.ticks += 19;
    f.status->refresh();
    EXPECT_EQ( f.row( 7, 22, 14 ), "  REPORT.TXT  " );
    EXPECT_EQ( f.row( 9, 26, 8 ), "   10000" );
    EXPECT_EQ( f.row( 10, 26, 8 ), "    4000" );
    EXPECT_EQ( f.row( 11, 26, 9 ), "00:00:01 " );
    // 4000 bytes in 19 ticks, at about 18.2 ticks a second, make 3833 bytes a second.
    EXPECT_EQ( f.row( 14, 26, 8 ), "    3833" );
    // The bar has 40 cells from column 26. 4000 of 10000 bytes fill 16 of them, columns 26 to 41,
    // so 42 is the first empty one.
    EXPECT_EQ( f.screen.at( 26, 17 ).character, U'▓' );
    EXPECT_EQ( f.screen.at( 41, 17 ).character, U'▓' );
    EXPECT_EQ( f.screen.at( 42, 17 ).character, U'░' );
}

TEST( TransferStatus, ABarThatGoesBackShowsWhatIsSentAgain )
{
    StatusFixture f;
    f.status->file().name = "sample.bin";
    f.status->file().size = 1000;
    f.status->fileDisplay();
    f.status->file().bytesThisTransfer = 600;
    f.clock.ticks += 1;
    f.status->refresh();
    f.status->file().bytesThisTransfer = 400;
    f.clock.ticks += 1;
    f.status->refresh();
    int normal = 0, again = 0, empty = 0;
    for ( int c = 26; c < 66; ++c )
    {
        const Cell cell = f.screen.at( c, 17 );
        if ( cell.character == U'░' )
            ++empty;
        else if ( cell.attribute == f.config.colours[4] )
            ++again;
        else
            ++normal;
    }
    // 600 of 1000 bytes had filled 24 cells. Going back to 400 leaves 16 in the normal colour; the
    // 8 between keep their block but change to colours[4], and 16 were never reached.
    EXPECT_EQ( normal, 16 );
    EXPECT_EQ( again, 8 );
    EXPECT_EQ( empty, 16 );
}

TEST( TransferStatus, AHeldTextStaysForNineteenTicks )
{
    StatusFixture f;
    f.status->statusText( "held", true );
    f.status->statusText( "later", false );
    f.status->refresh();
    EXPECT_EQ( f.row( 19, 26, 5 ), "held " );
    // 20 ticks is just past the hold, so the text that was waiting replaces the held one.
    f.clock.ticks += 20;
    f.status->refresh();
    EXPECT_EQ( f.row( 19, 26, 5 ), "later" );
}

TEST( TransferStatus, ALowCpsRateAbortsAfterTheGraceTime )
{
    StatusFixture f;
    f.config.minimumCps = 1000;
    // Built again so that it starts with the minimum rate; the link must follow, as the first one
    // reports to the old status.
    f.status = std::make_unique<TransferStatus>( f.clock, f.config, f.exitCode, &f.screen, nullptr );
    f.link = std::make_unique<ZmodemLink>( f.line, f.clock, *f.status, LinkOptions{} );
    f.status->attach( *f.link );
    f.status->file().name = "slow";
    f.status->file().size = 100000;
    f.status->fileDisplay();
    f.status->file().transferStart = f.clock.now();
    for ( std::uint32_t t = 1; t <= 2300 && !f.link->aborted(); t += 10 )
    {
        f.clock.ticks += 10;
        // The rate is too low from the first step, 257 bytes in 10 ticks or about 470 a second,
        // and falls from there. Just the grace time holds the abort back: none may come up to 2100
        // ticks, and one must by 2300.
        f.status->file().bytesThisTransfer = 256 + t;
        f.status->refresh();
        if ( t < 2100 )
        {
            EXPECT_FALSE( f.link->aborted() ) << t;
        }
    }
    EXPECT_TRUE( f.link->aborted() );
    // The status writes the code through the reference it got when built.
    EXPECT_EQ( f.exitCode, 4 );
}

} // namespace
} // namespace vyk
