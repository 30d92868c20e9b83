#include "zmodem/block_size.hxx"

#include <gtest/gtest.h>

namespace vyk {
namespace {

struct LimitCase
{
    std::uint32_t speed;
    std::uint32_t largest;
    std::uint32_t limit;
};

class BlockLimit : public ::testing::TestWithParam<LimitCase>
{};

TEST_P( BlockLimit, FollowsTheLineSpeed )
{
    BlockSizer sizer;
    BlockSizeConfig config;
    config.lineSpeed = GetParam().speed;
    config.largest = GetParam().largest;
    sizer.startFile( config, {}, false );
    EXPECT_EQ( sizer.limit(), GetParam().limit );
    EXPECT_EQ( sizer.size(), std::min<std::uint32_t>( 1024, GetParam().limit ) );
}

INSTANTIATE_TEST_SUITE_P( Table, BlockLimit,
                          ::testing::Values( LimitCase{ 300, 1024, 256 }, LimitCase{ 600, 8192, 512 }, LimitCase{ 1200, 8192, 1024 },
                                             LimitCase{ 2400, 1024, 1024 }, LimitCase{ 2400, 8192, 2048 },
                                             LimitCase{ 9600, 8192, 8192 }, LimitCase{ 0, 8192, 8192 } ) );

TEST( BlockSize, RequestedStartIsUsedUpToTheLimit )
{
    BlockSizer sizer;
    BlockSizeConfig config{ 8192, 9600, 0, 4096 };
    sizer.startFile( config, {}, false );
    EXPECT_EQ( sizer.size(), 4096u );
    config.lineSpeed = 2400;
    sizer.startFile( config, {}, false );
    EXPECT_EQ( sizer.size(), 2048u );
}

TEST( BlockSize, SmallReceiverBufferLowersTheLimit )
{
    BlockSizer sizer;
    sizer.startFile( BlockSizeConfig{ 8192, 9600, 2048 }, {}, false );
    EXPECT_EQ( sizer.limit(), 2048u );
}

TEST( BlockSize, NoStepsBeforeAnythingWasSent )
{
    BlockSizer sizer;
    sizer.startFile( BlockSizeConfig{ 8192, 38400 }, {}, false );
    sizer.afterSubpacket( {} );
    EXPECT_EQ( sizer.size(), 1024u );
}

TEST( BlockSize, CleanLineGrowsToTheLimit )
{
    BlockSizer sizer;
    sizer.startFile( BlockSizeConfig{ 8192, 38400 }, {}, false );
    TransferFigures f;
    f.position = sizer.size();
    sizer.afterSubpacket( f );
    EXPECT_EQ( sizer.size(), 1024u ); // 8 KB without errors does not pay for the larger size yet
    while ( f.position < 2000000 )
    {
        f.position += sizer.size();
        sizer.afterSubpacket( f );
    }
    EXPECT_EQ( sizer.size(), 8192u );
}

TEST( BlockSize, RepositionShrinksOrQuarters )
{
    BlockSizer sizer;
    sizer.startFile( BlockSizeConfig{ 8192, 38400, 0, 8192 }, {}, false );
    sizer.afterReposition( { 5000, 0, 1, 0 } );
    EXPECT_EQ( sizer.size(), 4096u );
    sizer.afterReposition( { 0, 0, 2, 0 } );
    EXPECT_EQ( sizer.size(), 1024u );
    for ( int i = 0; i < 10; ++i )
        sizer.afterReposition( { 100, 0, 3, 0 } );
    EXPECT_EQ( sizer.size(), BlockSizer::Smallest );
}

TEST( BlockSize, SecondFileAfterErrorsStartsWithOneShrinkAndTwoGrowSteps )
{
    BlockSizer sizer;
    // Three errors in 10 MB: 1024 shrinks to 512, then two grow steps double it twice.
    sizer.startFile( BlockSizeConfig{ 8192, 38400 }, TransferFigures{ 0, 10000000, 0, 3 }, true );
    EXPECT_EQ( sizer.size(), 2048u );
    // Three errors in 100 KB: the shrink step stands, growing would lose more.
    sizer.startFile( BlockSizeConfig{ 8192, 38400 }, TransferFigures{ 0, 100000, 0, 3 }, true );
    EXPECT_EQ( sizer.size(), 512u );
    // One earlier error: no shrink step.
    sizer.startFile( BlockSizeConfig{ 8192, 38400 }, TransferFigures{ 0, 100000, 0, 1 }, true );
    EXPECT_EQ( sizer.size(), 1024u );
}

} // namespace
} // namespace vyk
