#include "machine_test_state.hxx"

#include "arena/memory_arena.hxx"
#include "cpu/i8086.hxx"
#include "cpu/memory_map.hxx"
#include "dos/int21_services.hxx"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class Arena : public ::testing::Test
{
protected:
    void SetUp() override { ResetMachine(); }

    uint16_t Allocate( uint16_t paragraphs )
    {
        uint16_t largest = 0;
        return AllocateMemory( paragraphs, largest );
    }
    uint16_t Largest()
    {
        uint16_t largest = 0;
        EXPECT_EQ( AllocateMemory( 0xffff, largest ), 0 );
        return largest;
    }
};

// A copy: the packed fields can't be bound to references.
DOSMemoryControlBlock MCB( uint16_t segment )
{
    DOSMemoryControlBlock mcb;
    memcpy( &mcb, i8086::flat_address( (uint16_t) ( segment - 1 ), 0 ), sizeof mcb );
    return mcb;
}

uint16_t Paras( uint16_t segment ) { return MCB( segment ).paras; }
uint16_t Owner( uint16_t segment ) { return MCB( segment ).psp; }
char Header( uint16_t segment ) { return (char) MCB( segment ).header; }

struct Block
{
    uint16_t segment, para_length;
};

std::vector<Block> Table()
{
    std::vector<Block> blocks;
    for ( const DosAllocation & a : g_allocEntries )
        blocks.push_back( { a.segment, a.para_length } );
    return blocks;
}

bool operator==( const Block & a, const Block & b ) { return a.segment == b.segment && a.para_length == b.para_length; }

// Walks the MCB chain from the list of lists as a DOS program would: (header, paras) per block.
std::vector<std::pair<char, uint16_t>> WalkChain()
{
    std::vector<std::pair<char, uint16_t>> chain;
    uint16_t mcb = i8086::mword( SegmentListOfLists, OffsetFirstMCBSegment );
    for ( int guard = 0; guard < 100; guard++ )
    {
        uint16_t segment = (uint16_t) ( mcb + 1 );
        chain.push_back( { Header( segment ), Paras( segment ) } );
        if ( 'Z' == Header( segment ) )
            break;
        mcb = (uint16_t) ( mcb + Paras( segment ) + 1 );
    }
    return chain;
}
} // namespace

TEST_F( Arena, FirstBlockStartsAtTheAppSegmentAndIsRecorded )
{
    EXPECT_EQ( Allocate( 0x10 ), 0x101 );
    EXPECT_EQ( i8086::mword( SegmentListOfLists, OffsetFirstMCBSegment ), 0x100 );
    EXPECT_EQ( Header( 0x101 ), 'Z' );
    EXPECT_EQ( Owner( 0x101 ), 0x0008 ) << "no program yet";
    EXPECT_EQ( Paras( 0x101 ), 0x10 );
}

TEST_F( Arena, LoadHighPutsTheFirstBlockAt1000h )
{
    g_PackedFileCorruptWorkaround = true;
    g_segHardware = 0xa000;
    EXPECT_EQ( Allocate( 1 ), 0x1001 );
    EXPECT_EQ( Largest(), 0xa000 - 0x1003 ) << "from the paragraph after the new MCB up to A000h";
}

TEST_F( Arena, ZeroRequestGetsOneParagraph )
{
    uint16_t segment = Allocate( 0 );
    EXPECT_EQ( Table(), ( std::vector<Block> { { segment, 2 } } ) );
}

TEST_F( Arena, RequestOfTheReportedLargestSucceeds )
{
    uint16_t largest = Largest();
    EXPECT_EQ( largest, 0xb800 - 0x100 - 1 );
    EXPECT_EQ( Allocate( (uint16_t) ( largest + 1 ) ), 0 );
    EXPECT_EQ( Allocate( largest ), 0x101 );

    ResetMachine();
    Allocate( 0x20 );
    largest = Largest();
    EXPECT_EQ( largest, 0xb800 - 0x122 );
    EXPECT_EQ( Allocate( (uint16_t) ( largest + 1 ) ), 0 );
    EXPECT_NE( Allocate( largest ), 0 );
    EXPECT_EQ( Largest(), 0 ) << "nothing is left, and nothing is what is reported";
}

TEST_F( Arena, FreedGapIsAbsorbedAndReusedFirstFit )
{
    uint16_t a = Allocate( 0x10 ), b = Allocate( 0x20 ), c = Allocate( 0x10 );
    EXPECT_EQ( WalkChain(), ( std::vector<std::pair<char, uint16_t>> { { 'M', 0x10 }, { 'M', 0x20 }, { 'Z', 0x10 } } ) );
    ASSERT_TRUE( FreeMemory( b ) );
    EXPECT_EQ( Paras( a ), 0x10 + 0x21 ) << "the block below covers the gap";
    EXPECT_EQ( WalkChain(), ( std::vector<std::pair<char, uint16_t>> { { 'M', 0x31 }, { 'Z', 0x10 } } ) );
    EXPECT_EQ( Allocate( 0x08 ), a + 0x11 ) << "placed right after the lower block";
    EXPECT_EQ( Allocate( 0x30 ), c + 0x11 ) << "too big for the rest of the gap: goes on top";
}

TEST_F( Arena, FreeingTheTopBlockMovesTheZDown )
{
    uint16_t a = Allocate( 0x10 ), b = Allocate( 0x20 );
    ASSERT_TRUE( FreeMemory( b ) );
    EXPECT_EQ( Header( a ), 'Z' );
    EXPECT_EQ( Paras( a ), 0x10 );
    EXPECT_FALSE( FreeMemory( b ) ) << "a second free finds nothing";
    EXPECT_EQ( Table(), ( std::vector<Block> { { a, 0x11 } } ) );
}

TEST_F( Arena, LargestReportCountsGapsBetweenBlocks )
{
    g_segHardware = 0x1000;
    uint16_t a = Allocate( 0x100 ), b = Allocate( 0x200 );
    Allocate( (uint16_t) ( Largest() - 0x10 ) );
    FreeMemory( b );
    EXPECT_EQ( Largest(), 0x200 ) << "the 201h-paragraph gap less its MCB";
    EXPECT_EQ( Allocate( 0x200 ), a + 0x101 );
}

TEST_F( Arena, SpacingForProgramsThatOverrunTheirBlocks )
{
    struct Case
    {
        const char * app;
        const char * lastLoaded;
        uint16_t space;
    };
    const Case cases[] = {
        { "/x/LINK.EXE", "", 0x40 }, { "/x/prog.com", "/x/link.exe", 0x40 },  { "/x/DEBUG.COM", "", 0x60 },
        { "/x/ILINK.EXE", "", 0 },   { "/x/prog.exe", "/x/ilink.exe", 0x40 }, { "/x/prog.exe", "", 0 },
    };
    for ( const Case & c : cases )
    {
        ResetMachine();
        strcpy( g_acApp, c.app );
        strcpy( g_lastLoadedApp, c.lastLoaded );
        uint16_t first = Allocate( 0x10 );
        EXPECT_EQ( first, 0x101 ) << "no spacing for the first block";
        EXPECT_EQ( Allocate( 0x10 ), first + 0x11 + c.space ) << c.app << " " << c.lastLoaded;
    }
}

TEST_F( Arena, SpacedPlacementFallsBackToUnspaced )
{
    strcpy( g_acApp, "/x/LINK.EXE" );
    g_segHardware = 0x200;
    Allocate( 0x10 );
    uint16_t b = Allocate( 0x10 );
    uint16_t room = (uint16_t) ( 0x200 - ( b + 0x10 ) - 1 );
    EXPECT_EQ( Allocate( room ), b + 0x11 ) << "no room for the 40h gap, so none is kept";
}

TEST_F( Arena, ResizeLimits )
{
    uint16_t a = Allocate( 0x10 ), b = Allocate( 0x10 );
    uint16_t max = 0;
    EXPECT_EQ( ResizeMemory( a, 0x11, max ), ResizeResult::TooLarge );
    EXPECT_EQ( max, 0x10 );
    EXPECT_EQ( ResizeMemory( b, 0xb800 - b, max ), ResizeResult::Resized ) << "the top block grows up to the end";
    EXPECT_EQ( ResizeMemory( b, 0xb801 - b, max ), ResizeResult::TooLarge );
    EXPECT_EQ( max, 0xb800 - b );
    EXPECT_EQ( ResizeMemory( b, 0, max ), ResizeResult::Resized );
    EXPECT_EQ( Paras( b ), 0 );
    EXPECT_EQ( ResizeMemory( 0x5000, 1, max ), ResizeResult::NotFound );
    FreeMemory( b );
    EXPECT_EQ( ResizeMemory( a, 0x1000, max ), ResizeResult::Resized ) << "a block grows into the freed space above it";
}

TEST_F( Arena, FillPatternsMarkEachChange )
{
    g_fillDOSMemoryBlocks = true;
    uint16_t a = Allocate( 2 );
    const uint8_t * p = i8086::flat_address( a, 0 );
    EXPECT_EQ( std::string( (const char *) p, 32 ), std::string( 32, 'a' ) );
    uint16_t max = 0;
    ResizeMemory( a, 3, max );
    EXPECT_EQ( std::string( (const char *) p + 32, 16 ), std::string( 16, 'e' ) );
    ResizeMemory( a, 1, max );
    EXPECT_EQ( std::string( (const char *) p, 48 ), std::string( 16, 'a' ) + std::string( 32, 'g' ) );
    FreeMemory( a );
    EXPECT_EQ( std::string( (const char *) p, 16 ), std::string( 16, 'f' ) );
}

TEST_F( Arena, OwnersAreTheCurrentProgram )
{
    g_currentPSP = 0x1234;
    uint16_t a = Allocate( 1 );
    g_currentPSP = 0x2000;
    Allocate( 1 );
    EXPECT_EQ( Owner( a ), 0x1234 );
    EXPECT_EQ( FindAllocationEntryByProcess( 0x2000 ), 1 );
    EXPECT_EQ( FindAllocationEntryByProcess( 0x3000 ), -1 );
}

TEST_F( Arena, DosFunctionsReportThroughCarryAndAX )
{
    cpu.set_bx( 0x10 );
    DosAllocateMemory();
    EXPECT_FALSE( cpu.get_carry() );
    uint16_t segment = cpu.get_ax();
    EXPECT_EQ( segment, 0x101 );

    cpu.set_bx( 0xffff );
    DosAllocateMemory();
    EXPECT_TRUE( cpu.get_carry() );
    EXPECT_EQ( cpu.get_ax(), 8 );
    EXPECT_EQ( cpu.get_bx(), 0xb800 - 0x112 );

    cpu.set_es( segment );
    cpu.set_bx( 0xf000 );
    DosResizeMemory();
    EXPECT_TRUE( cpu.get_carry() );
    EXPECT_EQ( cpu.get_ax(), 8 );
    EXPECT_EQ( cpu.get_bx(), 0xb800 - segment );

    cpu.set_es( 0x4321 );
    DosResizeMemory();
    EXPECT_TRUE( cpu.get_carry() );
    EXPECT_EQ( cpu.get_bx(), 0 );

    cpu.set_es( 0 );
    DosFreeMemory();
    EXPECT_FALSE( cpu.get_carry() );
    cpu.set_es( 0x4321 );
    DosFreeMemory();
    EXPECT_TRUE( cpu.get_carry() );
    EXPECT_EQ( cpu.get_ax(), 7 );
    cpu.set_es( segment );
    DosFreeMemory();
    EXPECT_FALSE( cpu.get_carry() );
    EXPECT_TRUE( g_allocEntries.empty() );

    cpu.set_ax( 0x5800 );
    cpu.set_bx( 0xffff );
    DosAllocationStrategy();
    EXPECT_FALSE( cpu.get_carry() );
    EXPECT_EQ( cpu.bl(), 0 );
    cpu.set_ax( 0x5802 );
    DosAllocationStrategy();
    EXPECT_TRUE( cpu.get_carry() );
}

TEST_F( Arena, PowerCMayNotShrinkBelowItsStack )
{
    strcpy( g_acApp, "/x/PC.EXE" );
    uint16_t a = Allocate( 0x5000 );
    uint16_t max = 0;
    EXPECT_EQ( ResizeMemory( a, 0x100, max ), ResizeResult::Resized );
    EXPECT_EQ( g_allocEntries[ 0 ].para_length, 0x4001 );
}
