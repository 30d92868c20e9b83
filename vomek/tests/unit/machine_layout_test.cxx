/*
 * Checks, byte by byte, what the start-up layout puts into the emulated PC's memory: interrupt
 * vectors and their stubs, the BIOS data area, DOS structures, the ROM's last bytes and the
 * built-in routines. The fixture zeroes memory and lays it out again before each test, so a byte
 * that nothing wrote reads as zero, and several tests rely on that. Addresses are linear, segment
 * * 16 + offset. The tests at the end need no machine and check the order of the interrupt name
 * tables and the lookup that uses them.
 */
#include "machine_test_state.hxx"

#include "cpu/memory_map.hxx"
#include "machine/interrupt_names.hxx"
#include "routines/builtin_routines.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
class MachineLayout : public ::testing::Test
{
protected:
    void SetUp() override { ResetMachine(); }
};

// Stubs take 6 bytes each, except 08h with 4 and 1Ch with 1, so the offsets fall into three runs.
// Stub 08h starts at 6 * 8 = 30h and 09h at 34h; stub 1Ch starts at 34h + 6 * 19 = A6h and 1Dh at
// A7h. Changing the size of a stub moves all the later ones.
uint16_t StubOffset( unsigned n )
{
    if ( n <= 0x08 )
        return (uint16_t) ( 6 * n );
    if ( n <= 0x1c )
        return (uint16_t) ( 0x34 + 6 * ( n - 9 ) );
    return (uint16_t) ( 0xa7 + 6 * ( n - 0x1d ) );
}

// The braces pick vector's iterator-range constructor, so this copies count bytes. Nothing checks
// that the range lies inside memory.
std::vector<uint8_t> Bytes( uint32_t linear, size_t count ) { return { memory + linear, memory + linear + count }; }
} // namespace

TEST_F( MachineLayout, VectorsBelow40hPointAtTheirStubs )
{
    for ( unsigned n = 0; n < 0x40; n++ )
    {
        EXPECT_EQ( Word( n * 4 ), StubOffset( n ) ) << "vector " << n;
        EXPECT_EQ( Word( n * 4 + 2 ), InterruptRoutineSegment ) << "vector " << n;
    }
    // The OR of offset and segment is zero only if both words are.
    for ( unsigned n = 0x40; n < 0x100; n++ )
        EXPECT_EQ( load16( memory + n * 4 ) | load16( memory + n * 4 + 2 ), 0 ) << "vector " << n;
}

TEST_F( MachineLayout, StubsTrapToTheHostAndReturnWithTheServicesFlags )
{
    const uint32_t stubs = InterruptRoutineSegment * 16;
    // These fixed offsets check StubOffset itself, which the vector test and the loop below depend
    // on.
    EXPECT_EQ( StubOffset( 0x08 ), 0x30 );
    EXPECT_EQ( StubOffset( 0x1c ), 0xa6 );
    EXPECT_EQ( StubOffset( 0x21 ), 0xbf );
    EXPECT_EQ( StubOffset( 0x3f ), 0x173 );
    // INT 1Ch followed by two IRETs: stub 08h passes the timer interrupt on to vector 1Ch, whose
    // own stub is a single IRET.
    EXPECT_EQ( Bytes( stubs + 0x30, 4 ), ( std::vector<uint8_t> { 0xcd, 0x1c, 0xcf, 0xcf } ) );
    EXPECT_EQ( memory[ stubs + 0xa6 ], 0xcf );
    for ( unsigned n = 0; n < 0x40; n++ )
    {
        if ( 0x08 == n || 0x1c == n )
            continue;
        // CD 69 n traps to the host with the interrupt number in the third byte. CA 02 00 is RETF
        // 2, which drops the flags word that INT pushed, so the caller sees the flags the service
        // set; an IRET would bring the old ones back.
        EXPECT_EQ( Bytes( stubs + StubOffset( n ), 6 ), ( std::vector<uint8_t> { 0xcd, 0x69, (uint8_t) n, 0xca, 0x02, 0x00 } ) )
            << "stub " << n;
    }
    EXPECT_EQ( memory[ stubs + 0x179 ], 0 ) << "the last stub ends at 00C0:0178";
}

TEST_F( MachineLayout, BiosDataAreaStartValues )
{
    struct Field
    {
        uint16_t offset;
        int width;
        uint32_t value;
    };
    // The keyboard buffer starts empty: head (1Ah) and tail (1Ch) are both 1Eh, the buffer start
    // held at 80h.
    const Field fields[] = {
        { 0x10, 2, 0x0021 }, { 0x13, 2, 640 },  { 0x1a, 2, 0x1e },   { 0x1c, 2, 0x1e }, { 0x49, 1, 3 },     { 0x4a, 2, 80 },
        { 0x4c, 2, 0x1000 }, { 0x60, 1, 0x07 }, { 0x61, 1, 0x06 },   { 0x62, 1, 0 },    { 0x63, 2, 0x3d4 }, { 0x65, 1, 0x29 },
        { 0x66, 1, 0x30 },   { 0x6c, 4, 0 },    { 0x72, 2, 0x1234 }, { 0x80, 2, 0x1e }, { 0x82, 2, 0x3e },  { 0x84, 1, 24 },
        { 0x87, 1, 0x60 },   { 0x88, 1, 0x09 }, { 0x89, 1, 0x51 },   { 0x8a, 1, 0x08 }, { 0xd0, 1, 0 },
    };
    // Collects each byte offset the table covers, so that the second loop can demand zero
    // everywhere else in the 256 bytes. A new nonzero start value therefore needs a row above.
    std::set<uint16_t> named;
    for ( const Field & f : fields )
    {
        uint32_t value = 0;
        for ( int i = 0; i < f.width; i++ )
        {
            // Builds the value low byte first: 00h and 10h at offset 4Ch give 1000h.
            value |= (uint32_t) memory[ 0x400 + f.offset + i ] << ( 8 * i );
            named.insert( (uint16_t) ( f.offset + i ) );
        }
        EXPECT_EQ( value, f.value ) << "0040:" << std::hex << f.offset;
    }
    for ( uint16_t offset = 0; offset < 0x100; offset++ )
    {
        if ( named.count( offset ) )
            continue;
        EXPECT_EQ( memory[ 0x400 + offset ], 0 ) << "0040:" << std::hex << offset;
    }
}

TEST_F( MachineLayout, ListOfListsAndDeviceChain )
{
    EXPECT_EQ( memory[ 0x50f ], 0 );
    // The far pointer here is 0050:00E0, linear 500h + E0h = 5E0h. The FFFFh found there ends the
    // chain of device drivers.
    EXPECT_EQ( Word( 0x5b4 ), 0x00e0 );
    EXPECT_EQ( Word( 0x5b6 ), 0x0050 );
    EXPECT_EQ( Word( 0x5e0 ), 0xffff );
}

TEST_F( MachineLayout, RomResetJumpDateAndModel )
{
    const std::string date( "08/12/81" );
    // EA is a far jump with the offset first, here to F000:12C0. It sits at linear FFFF0h, where
    // an 8086 starts after a reset.
    EXPECT_EQ( Bytes( 0xffff0, 5 ), ( std::vector<uint8_t> { 0xea, 0xc0, 0x12, 0x00, 0xf0 } ) );
    EXPECT_EQ( std::string( (const char *) memory + 0xffff5, 8 ), date );
    EXPECT_EQ( memory[ 0xffffe ], 0xff );
    EXPECT_EQ( memory[ 0xfffff ], 0x55 );
}

TEST_F( MachineLayout, BuiltinRoutinesLieInTheirSlots )
{
    struct Routine
    {
        uint16_t segment;
        const uint8_t * code;
        size_t size;
        uint16_t nextSegment;
    };
    // Rows are in memory order, each naming the segment that follows, so a routine that outgrows
    // its slot fails the size check instead of overlapping its neighbour.
    const Routine routines[] = {
        { g_int21_3f_seg, int21_3f_code, sizeof int21_3f_code, g_int21_a_seg },
        { g_int21_a_seg, int21_a_code, sizeof int21_a_code, g_int21_1_seg },
        { g_int21_1_seg, int21_1_code, sizeof int21_1_code, g_int21_8_seg },
        { g_int21_8_seg, int21_8_code, sizeof int21_8_code, g_int16_0_seg },
        { g_int16_0_seg, int16_0_code, sizeof int16_0_code, g_console_break_seg },
        { g_console_break_seg, console_break_code, sizeof console_break_code, InterruptRoutineSegment },
    };
    EXPECT_EQ( g_int21_3f_seg, MachineCodeSegment );
    for ( const Routine & r : routines )
    {
        EXPECT_EQ( Bytes( r.segment * 16u, r.size ), std::vector<uint8_t>( r.code, r.code + r.size ) );
        EXPECT_LE( r.segment * 16u + r.size, r.nextSegment * 16u );
    }
}

// The routines that wait for a key ask the host directly (CD 69 16), not through the vector.
TEST_F( MachineLayout, KeyWaitingRoutinesPollTheHostKeyboard )
{
    const std::vector<uint8_t> hostInt16 { 0xcd, 0x69, 0x16 };
    // Only the first 40, 88 and 16 bytes are searched. Each table must be at least that long, and
    // the trap must lie within that part.
    for ( const auto & code :
          { std::vector<uint8_t>( int16_0_code, int16_0_code + 40 ), std::vector<uint8_t>( int21_8_code, int21_8_code + 88 ),
            std::vector<uint8_t>( int21_1_code, int21_1_code + 16 ) } )
        EXPECT_NE( std::search( code.begin(), code.end(), hostInt16.begin(), hostInt16.end() ), code.end() );
}

// The lookups search the tables, which must be in key order without repeats.
TEST( InterruptNames, TablesAreCompleteAndInKeyOrder )
{
    // Starting at -1 lets a key of 0 pass as the first row. The strict comparison rejects repeats
    // as well as wrong order; interrupt 21h with function 09h has the key 2109h.
    int last = -1;
    for ( const IntInfo & row : interrupt_list )
    {
        ASSERT_NE( row.name, nullptr );
        EXPECT_LT( last, row.i << 8 | row.c ) << std::hex << (int) row.i << " " << (int) row.c;
        last = row.i << 8 | row.c;
    }
    last = -1;
    for ( const IntInfo & row : interrupt_list_no_ah )
    {
        ASSERT_NE( row.name, nullptr );
        EXPECT_LT( last, row.i ) << std::hex << (int) row.i;
        last = row.i;
    }
}

TEST( InterruptNames, LookupPrefersTheFunctionName )
{
    struct Case
    {
        uint8_t i, ah;
        const char * name;
        bool ah_used;
    };
    // The cases cover three outcomes: a name for the function, else a name for the interrupt
    // alone, else "unknown". Int 21h with AH 03h has no name of its own and falls back to the
    // generic one.
    const Case cases[] = {
        { 0x21, 0x4b, "load or execute overlay or program", true },
        { 0x21, 0x03, "generic dos interrupt", false },
        { 0x10, 0x00, "set video mode", true },
        { 0x1a, 0x00, "read real time clock", true },
        { 0x3f, 0x00, "overlay manager (microsoft link.exe)", false },
        { 0x07, 0x00, "unknown", false },
        { 0x21, 0xdd, "novell netware / set error mode", true },
        { 0x21, 0xff, "generic dos interrupt", false },
        { 0x00, 0x00, "divide by zero", false },
        { 0xf0, 0x10, "gwbasic interpreter", false },
        { 0xff, 0x00, "unknown", false },
    };
    for ( const Case & c : cases )
    {
        // Starts as the opposite of the expected answer, so the test fails if the lookup doesn't
        // write it.
        bool ah_used = !c.ah_used;
        EXPECT_STREQ( get_interrupt_string( c.i, c.ah, ah_used ), c.name );
        EXPECT_EQ( ah_used, c.ah_used ) << c.name;
    }
}
