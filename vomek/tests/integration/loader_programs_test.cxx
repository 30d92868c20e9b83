// Real DOS programs (NASM fixtures) loaded and run by the built vomek. Each program checks its
// own PSP, environment, registers or relocations: HLT (exit 0) means every check passed, a
// failed check ends with its number as exit code.

#include "run_program.hxx"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct FixtureRun
{
    ProgramResult result;
    std::string log;
};

// Runs vomek with the fixture (and the programs it starts) copied into a fresh root folder (-r:.)
// and tracing on.
FixtureRun RunFixture( const std::string & fixture, const std::vector<std::string> & options,
                       const std::vector<std::string> & args = {}, const std::vector<std::string> & children = {} )
{
    TempDir root;
    for ( const std::string & name : children )
        CopyFile( std::string( DOS_FIXTURE_DIR ) + "/" + name, root.file( name ) );
    CopyFile( std::string( DOS_FIXTURE_DIR ) + "/" + fixture, root.file( fixture ) );
    ProgramRun run;
    run.args = { VOMEK_BINARY, "-t", "-r:." };
    run.args.insert( run.args.end(), options.begin(), options.end() );
    run.args.push_back( fixture );
    run.args.insert( run.args.end(), args.begin(), args.end() );
    run.workingDir = root.path();
    run.timeoutSeconds = 30;
    FixtureRun r { RunProgram( run ), "" };
    if ( FileExists( root.file( "vomek.log" ) ) )
        r.log = ReadFile( root.file( "vomek.log" ) );
    return r;
}

void ExpectPassed( const FixtureRun & r )
{
    EXPECT_FALSE( r.result.timedOut );
    EXPECT_EQ( r.result.exitCode, 0 ) << r.result.out;
}
} // namespace

TEST( LoaderPrograms, ComSeesItsPSPTailFCBsAndEnvironment )
{
    FixtureRun r = RunFixture( "LD_PSP.COM", { "-e:a=1,b=2" }, { "hello.txt", "x" } );
    ExpectPassed( r );
    EXPECT_NE( r.log.find( "  loading com, ComSegment is " ), std::string::npos );
    EXPECT_NE( r.log.find( "  wrote full path to the environment: 'C:\\LD_PSP.COM'\n" ), std::string::npos );
}

TEST( LoaderPrograms, ExeIsRelocatedAndStartsWhereItsHeaderSays )
{
    FixtureRun r = RunFixture( "LD_RELOC.EXE", {} );
    ExpectPassed( r );
    EXPECT_NE( r.log.find( "  exe header:\n    signature:            5a4d = 23117\n" ), std::string::npos );
    EXPECT_NE( r.log.find( "    num relocs:           0004 = 4\n" ), std::string::npos );
    EXPECT_NE( r.log.find( "  loaded LD_RELOC.EXE CS: " ), std::string::npos );
}

TEST( LoaderPrograms, ExeLoadsHighWithH )
{
    FixtureRun r = RunFixture( "LD_RELOC.EXE", { "-h" } );
    ExpectPassed( r );
    EXPECT_NE( r.log.find( "    allocating first block at segment 1000\n" ), std::string::npos );
}

TEST( LoaderPrograms, ExeRunsWithFillPatterns ) { ExpectPassed( RunFixture( "LD_RELOC.EXE", { "-f" } ) ); }

TEST( LoaderPrograms, BootSectorRunsAt07C0 )
{
    FixtureRun r = RunFixture( "LD_BOOT.COM", { "-b" } );
    ExpectPassed( r );
    EXPECT_NE( r.log.find( "  loading boot sector, BSSegment is " ), std::string::npos );
}

TEST( LoaderPrograms, BootSectorOfAComProgramIsRefused )
{
    FixtureRun r = RunFixture( "LD_PSP.COM", { "-b" } );
    EXPECT_EQ( r.result.exitCode, 1 );
    EXPECT_NE( r.result.err.find( "unable to load executable LD_PSP.COM\n" ), std::string::npos ) << r.result.err;
    EXPECT_NE( r.log.find( "error: boot sector file LD_PSP.COM isn't 512 bytes\n" ), std::string::npos );
}

// Broken files end with the loader's trace line and "unable to load executable" naming the file,
// exit code 1.
TEST( LoaderPrograms, MalformedExecutablesEndCleanly )
{
    struct Case
    {
        const char * name;
        std::string bytes;
        const char * traced;
    };
    const Case cases[] = {
        { "EMPTY.EXE", "", "  can't read input executable head 'EMPTY.EXE'" },
        { "SHORT.EXE", "MZ\x10\x00", "  can't read input executable head 'SHORT.EXE'" },
        { "NOTMZ.EXE", std::string( 64, '\x90' ), "is not an MZ executable" },
        { "BIG.COM", std::string( 65281, '\x90' ), "can't read .com file 'BIG.COM' into RAM -- it's too big!\n" },
        { "EMPTY.COM", "", "can't read .com file 'EMPTY.COM' into RAM -- it's empty\n" },
        // A header of two paragraphs that claims 1000 relocations in a file of 48 bytes.
        { "RELOCS.EXE",
          std::string( "MZ\x30\0\1\0\xe8\x03\2\0\0\0\xff\xff\0\0\0\1\0\0\0\0\0\0\x1c\0\0\0", 28 ) + std::string( 20, '\x90' ),
          "  can't read input exe file 'RELOCS.EXE' relocation data, error 0\n" },
    };
    for ( const Case & c : cases )
    {
        TempDir root;
        WriteFile( root.file( c.name ), c.bytes );
        ProgramRun run;
        run.args = { VOMEK_BINARY, "-t", "-r:.", c.name };
        run.workingDir = root.path();
        run.timeoutSeconds = 30;
        ProgramResult result = RunProgram( run );
        EXPECT_EQ( result.exitCode, 1 ) << c.name;
        EXPECT_NE( result.err.find( std::string( "unable to load executable " ) + c.name + "\n" ), std::string::npos )
            << c.name << ": " << result.err;
        EXPECT_NE( ReadFile( root.file( "vomek.log" ) ).find( c.traced ), std::string::npos ) << c.name;
    }
}

// Header sums that pass 16 bits must not wrap into a loadable program: start-up refuses it
// naming the file, and exec reports the error to a parent that goes on.
TEST( LoaderPrograms, AnExeWhoseMinimumPassesSixteenBitsIsRefusedForLackOfMemory )
{
    struct Case
    {
        const char * fixture;
        const char * message;
        int execExitCode;
    };
    const Case cases[] = {
        { "LD_NOMEM.EXE", "unable to load executable LD_NOMEM.EXE: insufficient memory\n", 100 + 8 },
    };
    ASSERT_EQ( 3, RunFixture( "LD_EXEC.COM", {}, { "DOS_EXIT3.COM" }, { "DOS_EXIT3.COM" } ).result.exitCode )
        << "exec itself works";
    for ( const Case & c : cases )
    {
        FixtureRun direct = RunFixture( c.fixture, {} );
        EXPECT_EQ( 1, direct.result.exitCode ) << c.fixture;
        EXPECT_EQ( 0u, direct.result.err.find( c.message ) ) << c.fixture << ": " << direct.result.err;

        FixtureRun exec = RunFixture( "LD_EXEC.COM", {}, { c.fixture }, { c.fixture } );
        EXPECT_FALSE( exec.result.timedOut ) << c.fixture;
        EXPECT_EQ( c.execExitCode, exec.result.exitCode ) << c.fixture << ": " << exec.result.out;
    }
}
