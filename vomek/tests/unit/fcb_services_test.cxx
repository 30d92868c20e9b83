// The FCB functions on the registers and emulated memory directly, in a temporary root: what
// comes from the program (the FCB's place, the DTA, record sizes) never leads outside memory.

#include "dos_root_test.hxx"

#include "cpu/i8086.hxx"
#include "dos/directory_search.hxx"
#include "dos/fcb.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21.hxx"
#include "host/dos_filesystem.hxx"
#include "state/process_state.hxx"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr uint16_t TestPsp = 0x2000;
constexpr uint16_t DataSegment = 0x3000;
constexpr uint16_t FcbOffset = 0x100;

class FcbServices : public DosRootTest
{
protected:
    void SetUp() override
    {
        SetUpRoot( "dos-fcb" );
        g_currentPSP = TestPsp;
        g_diskTransferSegment = DataSegment;
        g_diskTransferOffset = 0x800;
        cpu.set_ds( DataSegment );
        cpu.set_dx( FcbOffset );
    }
    DOSFCB * Fcb( const char * nameFields )
    {
        DOSFCB * fcb = FcbAt( DataSegment, FcbOffset );
        memcpy( fcb->name, nameFields, 11 );
        return fcb;
    }
    uint8_t Call( uint8_t ah, uint16_t cx = 0 )
    {
        cpu.set_ax( (uint16_t) ( ah << 8 | 0x55 ) );
        cpu.set_cx( cx );
        handle_int_21( ah );
        return cpu.al();
    }
};
} // namespace

TEST_F( FcbServices, AnFcbReachingBeyondMemoryIsRefused )
{
    struct Case
    {
        uint8_t ah;
        uint8_t al;
    } cases[] = {
        { 0x0f, 0xff }, { 0x10, 0xff }, { 0x11, 0xff }, { 0x12, 0xff }, { 0x13, 0xff }, { 0x14, 1 }, { 0x15, 1 },
        { 0x16, 0xff }, { 0x17, 0xff }, { 0x21, 1 },    { 0x22, 1 },    { 0x24, 0x55 }, { 0x27, 1 }, { 0x28, 1 },
    };
    for ( uint8_t firstByte : { (uint8_t) 0, (uint8_t) 0xff } ) // plain and extended
        for ( const Case & c : cases )
        {
            memset( memory + MemorySize - 32, 'A', 32 );
            memory[ MemorySize - 32 ] = firstByte;
            cpu.set_ds( 0xffff );
            cpu.set_dx( 0xffe0 ); // linear 10FFD0h: 32 bytes before the end
            EXPECT_EQ( c.al, Call( c.ah, 4 ) ) << std::hex << (int) c.ah;
            EXPECT_TRUE( g_fileEntriesFCB.empty() ) << std::hex << (int) c.ah;
        }
}

TEST_F( FcbServices, ReadsIntoADtaAtTheEndOfMemoryStopThere )
{
    Fcb( "DATA    BIN" );
    ASSERT_EQ( 0, Call( 0x16 ) );
    memset( memory + 0x40000, 'x', 128 );
    g_diskTransferSegment = 0x4000;
    g_diskTransferOffset = 0;
    for ( int i = 0; i < 4; i++ )
        ASSERT_EQ( 0, Call( 0x15 ) );
    ASSERT_EQ( 0, Call( 0x10 ) );
    ASSERT_EQ( 0, Call( 0x0f ) );

    g_diskTransferSegment = 0xffff;
    g_diskTransferOffset = 0xfff8; // 8 bytes before the end
    EXPECT_EQ( 3, Call( 0x14 ) );
    EXPECT_EQ( 'x', memory[ MemorySize - 1 ] );
    EXPECT_EQ( 1, FcbAt( DataSegment, FcbOffset )->curRecord );
    EXPECT_EQ( 3, Call( 0x27, 3 ) );
    EXPECT_EQ( 1, cpu.get_cx() );
}

TEST_F( FcbServices, EachFcbFileBelongsToTheProgramThatOpenedIt )
{
    Fcb( "MINE    DAT" );
    ASSERT_EQ( 0, Call( 0x16 ) );
    ASSERT_EQ( 1u, g_fileEntriesFCB.size() );
    EXPECT_EQ( "MINE.DAT", g_fileEntriesFCB[ 0 ].path );
    EXPECT_EQ( TestPsp, g_fileEntriesFCB[ 0 ].seg_process );
    EXPECT_EQ( 0, FindFileEntryIndexByProcessFCB( TestPsp ) );
    Fcb( "mine    dat" ); // the table ignores case, as DOS names do
    EXPECT_EQ( 0, Call( 0x10 ) );
    EXPECT_TRUE( g_fileEntriesFCB.empty() );
}
