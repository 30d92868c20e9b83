// The execution path against the reference loop, whole machine compared after every budget:
// on random code from random states and on real DOS programs, among them self-unpacking ones.

#include "dos_image.hxx"
#include "lockstep.hxx"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace
{
const std::string ProgramFolder = std::string( SHARED_DATA_DIR ) + "/dosprogs";
} // namespace

TEST( Lockstep, DifferenceNamesWhatDiffers )
{
    ResetMachine();
    MachineState a = CaptureMachine();
    EXPECT_EQ( "", MachineDifference( a, CaptureMachine() ) );
    memory[ 0x12345 ] = 7;
    cpu.bx = 0x1234;
    opcode_usage[ 0x90 ]++;
    MachineState b = CaptureMachine();
    opcode_usage[ 0x90 ]--;
    EXPECT_EQ( "bx 1234 reference 0000; count of opcode 0090; memory 12345 07 reference 00; ", MachineDifference( b, a ) );
}

TEST( LockstepRun, RandomCodeAgreesWithTheReference )
{
    std::mt19937 random( 1981 );
    uint64_t instructions = 0;
    for ( int run = 0; run < 600; run++ )
    {
        RandomMachine( random );
        cpu.fSyscallEnabled = 0 == run % 2;
        LockstepResult r = RunLockstep( 4, [ & ] { return 1 + random() % 400; } );
        ASSERT_EQ( "", r.difference ) << "run " << run;
        instructions += r.instructions;
    }
    EXPECT_GT( instructions, 8000u );
}

class RealProgram : public testing::TestWithParam<std::string>
{
};

TEST_P( RealProgram, AgreesWithTheReference )
{
    std::string path = ProgramFolder + "/" + GetParam();
    if ( !std::filesystem::exists( path ) )
        GTEST_SKIP() << "no " << path;
    ASSERT_TRUE( LoadDosImage( path ) );
    g_host.on_syscall = PlayMinimalDos;
    std::mt19937 random( 4711 );
    // Mostly the main loop's batches, some short ones that end inside loops.
    LockstepResult r = RunLockstep( 3000, [ & ] { return 0 == random() % 4 ? 1 + random() % 64 : 2000; } );
    EXPECT_EQ( "", r.difference );
    EXPECT_GT( r.instructions, 1000u );
    RecordProperty( "instructions", std::to_string( r.instructions ) );
}

std::string ProgramTestName( const testing::TestParamInfo<std::string> & info )
{
    std::string name;
    for ( char c : info.param )
        name += std::isalnum( static_cast<unsigned char>( c ) ) ? c : '_';
    return name;
}

// The EXEPACK-compressed 4.0 tools unpack themselves over their own code.
INSTANTIATE_TEST_SUITE_P( LockstepRun, RealProgram,
                          testing::Values( "msdos-4.0-tools/MASM.EXE", "msdos-4.0-tools/LINK.EXE", "msdos-4.0-tools/CL.EXE",
                                           "msdos-4.0-tools/NMAKE.EXE", "msdos-4.0-tools/EXEPACK.EXE",
                                           "msdos-2.0/MASM.EXE", "msdos-2.0/DEBUG.COM", "msdos-2.0/EDLIN.COM",
                                           "msdos-2.0/COMMAND.COM" ),
                          ProgramTestName );
