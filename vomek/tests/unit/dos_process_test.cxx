// Process control on the registers and the arena directly: a child's end, TSR, 4Dh, 55h, and
// the console function that re-dispatches (0Ch).

#include "machine_test_state.hxx"

#include "arena/memory_arena.hxx"
#include "cpu/i8086.hxx"
#include "cpu/memory_map.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21.hxx"
#include "dos/paths.hxx"
#include "dos/process.hxx"
#include "dos/psp_fields.hxx"
#include "routines/builtin_routines.hxx"
#include "state/process_state.hxx"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
class Process : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetMachine();
        ResetFileTables();
        dir = fs::temp_directory_path() / UniqueTempName( "dos-process" );
        fs::create_directories( dir );
        snprintf( g_acRoot, sizeof g_acRoot, "%s/", dir.generic_string().c_str() );
        g_haltExecution = false;
        uint16_t largest = 0;
        parent = AllocateMemory( 0x100, largest );
        MakePsp( parent, 0 );
        OpenStandardDevices( parent );
        g_mainPSP = parent;
        g_currentPSP = parent;
        child = AllocateMemory( 0x200, largest );
        leaked = AllocateMemory( 0x10, largest ); // owned by the parent until the child is current
        g_allocEntries[ FindAllocationEntry( leaked ) ].seg_process = child;
        MakePsp( child, parent );
        InheritHandles( parent, child );
        g_currentPSP = child;
    }
    void TearDown() override
    {
        ResetFileTables();
        std::error_code ec;
        fs::remove_all( dir, ec );
    }
    void MakePsp( uint16_t psp, uint16_t parentPsp )
    {
        i8086::setmword( psp, PspOffset::Int20Code, PspInt20Instruction );
        i8086::setmword( psp, PspOffset::SegParent, parentPsp );
        i8086::setmword( psp, PspOffset::Int22TerminateAddress, 0x5678 );
        i8086::setmword( psp, PspOffset::Int22TerminateAddress + 2, 0x1234 );
        i8086::setmword( psp, PspOffset::ParentSS, 0x4000 );
        i8086::setmword( psp, PspOffset::ParentSP, 0xfff0 );
        i8086::setmword( psp, PspOffset::ParentDS, 0x4100 );
        i8086::setmword( psp, PspOffset::ParentBP, 0x4242 );
    }
    fs::path dir;
    uint16_t parent = 0, child = 0, leaked = 0;
};
} // namespace

TEST_F( Process, ChildEndReclaimsFilesMemoryAndHandlesAndResumesTheParent )
{
    strcpy( (char *) i8086::flat_address( 0x3000, 0 ), "LEAK.TXT" );
    cpu.set_ds( 0x3000 );
    cpu.set_dx( 0 );
    cpu.set_cx( 0 );
    handle_int_21( 0x3c );
    ASSERT_FALSE( cpu.get_carry() );
    cpu.set_bx( 1 );
    handle_int_21( 0x3e ); // the child closes standard output
    EXPECT_EQ( 2u, g_fileEntries[ 5 ].references + g_fileEntries[ 1 ].references ) << "the file, and the parent's stdout";

    cpu.set_ax( 0x4c05 );
    handle_int_21( 0x4c );
    EXPECT_FALSE( g_haltExecution );
    EXPECT_EQ( parent, g_currentPSP );
    EXPECT_EQ( 5, g_appTerminationReturnCode );
    EXPECT_EQ( 0u, g_fileEntries[ 5 ].references ) << "the leaked file is closed";
    EXPECT_EQ( StandardDevice::Output, EntryOfHandle( 1 )->device ) << "the parent's standard output is as before";
    EXPECT_EQ( 1u, EntryOfHandle( 1 )->references );
    EXPECT_EQ( -1, FindAllocationEntryByProcess( child ) );
    EXPECT_GE( FindAllocationEntry( parent ), 0 );
    EXPECT_EQ( 0x1234, cpu.get_cs() );
    EXPECT_EQ( 0x5678, cpu.get_ip() );
    EXPECT_EQ( 0x4000, cpu.get_ss() );
    EXPECT_EQ( 0xfff0, cpu.get_sp() );
    EXPECT_EQ( 0x4100, cpu.get_ds() );
    EXPECT_EQ( 0x4242, cpu.get_bp() );
    EXPECT_EQ( parent, g_diskTransferSegment );
    handle_int_21( 0x4d );
    EXPECT_EQ( 0x0005, cpu.get_ax() );
}

TEST_F( Process, TerminateAndStayResidentKeepsTheParagraphsAsked )
{
    cpu.set_ax( 0x3103 );
    cpu.set_dx( 0x20 );
    handle_int_21( 0x31 );
    EXPECT_FALSE( cpu.get_carry() );
    EXPECT_EQ( 0x21, g_allocEntries[ FindAllocationEntry( child ) ].para_length );
    EXPECT_EQ( parent, g_currentPSP );
    EXPECT_EQ( 3, g_appTerminationReturnCode );
    EXPECT_EQ( 0x1234, cpu.get_cs() );
    EXPECT_EQ( 0x4000, cpu.get_ss() );
    EXPECT_FALSE( g_haltExecution );

    cpu.set_ax( 0x3107 ); // the main program ends the run
    handle_int_21( 0x31 );
    EXPECT_TRUE( g_haltExecution );
    EXPECT_EQ( 7, g_appTerminationReturnCode );
}

TEST_F( Process, TsrFromABlockThatIsNoPspIsRefused )
{
    g_currentPSP = 0x9000;
    cpu.set_ax( 0x3100 );
    handle_int_21( 0x31 );
    EXPECT_TRUE( cpu.get_carry() );
    EXPECT_EQ( 0x9000, g_currentPSP );
}

TEST_F( Process, ExecOfAMissingProgramFailsWithTwo )
{
    strcpy( (char *) i8086::flat_address( 0x3000, 0 ), "NOSUCH.COM" );
    cpu.set_ds( 0x3000 );
    cpu.set_dx( 0 );
    cpu.set_ax( 0x4b00 );
    handle_int_21( 0x4b );
    EXPECT_TRUE( cpu.get_carry() );
    EXPECT_EQ( 2, cpu.get_ax() );
    cpu.set_ax( 0x4b05 );
    handle_int_21( 0x4b );
    EXPECT_EQ( 1, cpu.get_ax() );
}

TEST_F( Process, CreateChildPspCopiesTheVectorsAndBecomesCurrent )
{
    cpu.set_dx( 0x6000 );
    cpu.set_si( 0x7000 );
    cpu.set_carry( true );
    handle_int_21( 0x55 );
    EXPECT_EQ( 0x6000, g_currentPSP );
    EXPECT_EQ( PspInt20Instruction, i8086::mword( 0x6000, PspOffset::Int20Code ) );
    EXPECT_EQ( child, i8086::mword( 0x6000, PspOffset::SegParent ) );
    EXPECT_EQ( 0x7000, i8086::mword( 0x6000, PspOffset::TopOfMemory ) );
    EXPECT_EQ( i8086::mword( 0, 0x22 * 4 + 2 ), i8086::mword( 0x6000, PspOffset::Int22TerminateAddress + 2 ) );
    EXPECT_TRUE( cpu.get_carry() ); // flags untouched
}

TEST_F( Process, FlushAndExecuteEmptiesTheBufferAndRunsBufferedInput )
{
    i8086::setmword( BiosDataSegment, BiosOffsetKbdHead, 0x1e );
    i8086::setmword( BiosDataSegment, BiosOffsetKbdTail, 0x22 );
    cpu.set_ss( 0x5000 );
    cpu.set_sp( 0x100 );
    cpu.set_cs( InterruptRoutineSegment );
    cpu.set_ip( 0xbf );
    cpu.set_ax( 0x0c0a );
    handle_int_21( 0x0c );
    EXPECT_EQ( 0x22, i8086::mword( BiosDataSegment, BiosOffsetKbdHead ) );
    EXPECT_EQ( g_int21_a_seg, cpu.get_cs() );
    EXPECT_EQ( 0, cpu.get_ip() );
    cpu.set_ax( 0x0c0c ); // would call itself for ever
    cpu.set_cs( InterruptRoutineSegment );
    handle_int_21( 0x0c );
    EXPECT_EQ( InterruptRoutineSegment, cpu.get_cs() );
}
