// The emulated PC as programs meet it: BIOS services, stubs and hooked vectors, the built-in
// routines, and the -j validator. The NASM fixtures check themselves: HLT (exit 0) means passed.

#include "run_program.hxx"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
ProgramResult RunFixture( const std::string & fixture, const std::vector<std::string> & options, std::string * log = nullptr )
{
    TempDir root;
    CopyFile( std::string( DOS_FIXTURE_DIR ) + "/" + fixture, root.file( fixture ) );
    ProgramRun run;
    run.args = { VOMEK_BINARY, "-r:." };
    run.args.insert( run.args.end(), options.begin(), options.end() );
    run.args.push_back( fixture );
    run.workingDir = root.path();
    run.timeoutSeconds = 30;
    ProgramResult result = RunProgram( run );
    if ( log && FileExists( root.file( "vomek.log" ) ) )
        *log = ReadFile( root.file( "vomek.log" ) );
    return result;
}
} // namespace

TEST( MachinePrograms, BiosServicesLayoutAndHookedVectors )
{
    std::string log;
    ProgramResult r = RunFixture( "LD_BIOS.COM", { "-t" }, &log );
    EXPECT_EQ( r.exitCode, 0 ) << r.out;
    EXPECT_NE( log.find( "UNHANDLED pc interrupt: 15 == 0xf, ah: 18 == 0x12, al: 52 == 0x34\n" ), std::string::npos );
    EXPECT_NE( log.find( "int 11 ip 0064 ah 00 al 00 bx 0000 cx 0000 dx 0000 " ), std::string::npos ) << "the trace line of each call, IP on the stub";
    EXPECT_NE( log.find( "Interrupt usage by the app:\n  int     ah       calls    name\n" ), std::string::npos );
    EXPECT_NE( log.find( "   11                  2    bios equipment determination\n" ), std::string::npos );
    EXPECT_NE( log.find( "   1a     00           1    read real time clock\n" ), std::string::npos );
}

TEST( MachinePrograms, BuiltinLineInputRoutines )
{
    ProgramResult r = RunFixture( "LD_ROUT.COM", {} );
    EXPECT_EQ( r.exitCode, 0 ) << r.out;
}

TEST( MachinePrograms, BuiltinKeyRoutinesTakeKeysFromTheBiosBuffer )
{
    ProgramResult r = RunFixture( "LD_KEYS.COM", {} );
    EXPECT_EQ( r.exitCode, 0 ) << r.out;
}

TEST( MachinePrograms, ValidatorAcceptsAGoodProgram )
{
    for ( const char * fixture : { "LD_PSP.COM", "LD_RELOC.EXE" } )
    {
        ProgramResult r = RunFixture( fixture, { "-j" } );
        EXPECT_EQ( r.out.find( "ERROR" ), std::string::npos ) << fixture << ": " << r.out;
    }
    ProgramResult r = RunFixture( "LD_RELOC.EXE", { "-j" } );
    EXPECT_EQ( r.exitCode, 0 ) << r.out;
}

TEST( MachinePrograms, ValidatorStopsAStackOutsideTheProgram )
{
    ProgramResult r = RunFixture( "LD_BADSTK.COM", { "-j" } );
    EXPECT_EQ( r.exitCode, 1 );
    EXPECT_NE( r.out.find( "ERROR: stack pointer isn't in the app's memory\n" ), std::string::npos ) << r.out;
    EXPECT_EQ( RunFixture( "LD_BADSTK.COM", {} ).exitCode, 0 ) << "without -j nobody looks";
}

TEST( MachinePrograms, ValidatorStopsCodeOutsideTheProgram )
{
    ProgramResult r = RunFixture( "LD_BADIP.COM", { "-j" } );
    EXPECT_EQ( r.exitCode, 1 );
    EXPECT_NE( r.out.find( "vomekCodeLo 0600, vomekCodeHi 0fff, curCode d0000\n  cs d000, ip 0000\n" ), std::string::npos ) << r.out;
    EXPECT_NE( r.out.find( "ERROR: instruction pointer isn't in the OS or the app's memory\n" ), std::string::npos );
}

TEST( MachinePrograms, DosMemoryFunctionsAndTheMCBChain )
{
    ProgramResult r = RunFixture( "MEM_ARENA.COM", {} );
    EXPECT_EQ( r.exitCode, 0 ) << r.out;
    EXPECT_EQ( RunFixture( "MEM_ARENA.COM", { "-f" } ).exitCode, 0 ) << "fill patterns change no result";
}
