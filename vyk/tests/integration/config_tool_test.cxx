#include "vyk_runner.hxx"

#include <gtest/gtest.h>

#include <filesystem>

namespace vyk::test {
namespace {

ProgramResult Tool( std::vector<std::string> args )
{
    args.insert( args.begin(), VYK_CONFIG_BINARY );
    return RunProgram( { args } );
}

TEST( ConfigTool, ShowsTheDefaults )
{
    const ProgramResult r = Tool( { VYK_BINARY } );
    EXPECT_EQ( r.exitCode, 0 ) << r.err;
    EXPECT_TRUE( Contains( r.out, "language: english\n" ) ) << r.out;
    EXPECT_TRUE( Contains( r.out, "colour 1: 70" ) );
    EXPECT_TRUE( Contains( r.out, "colour 2: 17" ) );
    EXPECT_TRUE( Contains( r.out, "colour 9: 74" ) );
}

TEST( ConfigTool, PatchesACopyAndLeavesTheProgramAlone )
{
    TempDir dir;
    const std::string before = ReadFile( VYK_BINARY );
    const ProgramResult r = Tool( { VYK_BINARY, "-o", dir.file( "vyk-de" ), "--german", "--colour", "3=1f" } );
    ASSERT_EQ( r.exitCode, 0 ) << r.err;
    EXPECT_EQ( ReadFile( VYK_BINARY ), before );
    const ProgramResult shown = Tool( { dir.file( "vyk-de" ) } );
    EXPECT_TRUE( Contains( shown.out, "language: german" ) );
    EXPECT_TRUE( Contains( shown.out, "colour 3: 1F" ) );
    // The copy runs and speaks German.
    const ProgramResult run = RunVyk( { "-nologo", "-x" }, dir.file( "vyk-de" ) );
    EXPECT_TRUE( Contains( run.out, "ungültiger Schalter: -x" ) ) << run.out;
}

struct LongOptionCase
{
    std::string option;
    std::string shown; // on standard output
};

TEST( ConfigTool, AnswersHelpAndVersionOnStandardOutput )
{
    const LongOptionCase cases[] = {
        { "--help", "usage: vyk-config PROGRAM\n" },
        { "-h", "usage: vyk-config PROGRAM\n" },
        { "--version", "vyk-config " PACKAGE_VERSION "\n" },
    };
    for ( const LongOptionCase & c : cases )
    {
        const ProgramResult r = Tool( { c.option } );
        EXPECT_EQ( r.exitCode, 0 ) << c.option;
        EXPECT_EQ( r.out.substr( 0, c.shown.size() ), c.shown ) << c.option;
        EXPECT_EQ( r.err, "" ) << c.option;
    }
    const ProgramResult none = Tool( {} );
    EXPECT_EQ( none.exitCode, 2 );
    EXPECT_TRUE( Contains( none.err, "usage: vyk-config PROGRAM" ) );
}

TEST( ConfigTool, RefusesToOverwriteTheProgramAndBadInput )
{
    EXPECT_EQ( Tool( { VYK_BINARY, "-o", VYK_BINARY, "--german" } ).exitCode, 2 );
    EXPECT_EQ( Tool( { VYK_BINARY, "--german" } ).exitCode, 2 );
    TempDir dir;
    EXPECT_EQ( Tool( { VYK_BINARY, "-o", dir.file( "x" ), "--colour", "0=70" } ).exitCode, 2 );
    EXPECT_EQ( Tool( { VYK_BINARY, "-o", dir.file( "x" ), "--colour", "1=1ff" } ).exitCode, 2 );
    WriteFile( dir.file( "plain" ), "no block here" );
    EXPECT_EQ( Tool( { dir.file( "plain" ) } ).exitCode, 1 );
}

} // namespace
} // namespace vyk::test
