#include "vyk_runner.hxx"

#include <gtest/gtest.h>

#include <filesystem>

namespace vyk::test {
namespace {

TEST( ParameterFile, CommentsAndEmptyLinesAreSkippedAndFilesNest )
{
    TempDir dir;
    WriteFile( dir.file( "outer" ), "; a comment line\r\n\r\n-c5\r\n@inner\r\n" );
    WriteFile( dir.file( "inner" ), "sz\n;-f\n" );
    const ProgramResult r = RunVyk( { "-nologo", "@outer" }, VYK_BINARY, dir.path() );
    EXPECT_EQ( r.exitCode, 9 );
    EXPECT_TRUE( Contains( r.out, "COM ports above 4 need FOSSIL driver" ) ) << r.out;
    EXPECT_FALSE( Contains( r.out, "illegal" ) ) << r.out;
}

TEST( ParameterFile, LinesAreArgumentsWithSpacesKept )
{
    TempDir dir;
    WriteFile( dir.file( "with space.txt" ), "data" );
    WriteFile( dir.file( "list" ), "sz\nwith space.txt\nmissing.txt\n" );
    const ProgramResult r = RunVyk( { "-nologo", "@list" }, VYK_BINARY, dir.path() );
    EXPECT_EQ( r.exitCode, 2 ) << r.out;
    EXPECT_TRUE( Contains( r.out, "File not found: missing.txt\a" ) ) << r.out;
    EXPECT_FALSE( Contains( r.out, "with space.txt" ) ) << r.out;
    EXPECT_FALSE( Contains( r.out, "No files to send" ) ) << r.out;
}

TEST( ParameterFile, NamingItselfEndsWithAnError )
{
    TempDir dir;
    WriteFile( dir.file( "loop" ), "@loop\n" );
    const ProgramResult r = RunVyk( { "-nologo", "@loop", "rz" }, VYK_BINARY, dir.path() );
    EXPECT_EQ( r.exitCode, 9 );
    EXPECT_TRUE( Contains( r.out, "parameter files nested too deeply: loop" ) ) << r.out;
}

TEST( SendList, WildcardsAndRecursion )
{
    TempDir dir;
    std::filesystem::create_directories( dir.file( "tree/sub" ) );
    WriteFile( dir.file( "tree/a.txt" ), "a" );
    WriteFile( dir.file( "tree/sub/b.txt" ), "b" );
    // Without -s only the top level matches; "*.doc" matches nothing at all.
    const ProgramResult flat = RunVyk( { "-nologo", "sz", "tree/*.doc" }, VYK_BINARY, dir.path() );
    EXPECT_TRUE( Contains( flat.out, "File not found: tree/*.doc\a" ) ) << flat.out;
    EXPECT_TRUE( Contains( flat.out, "No files to send!" ) ) << flat.out;
    const ProgramResult deep = RunVyk( { "-nologo", "-s", "sz", "tree/*" }, VYK_BINARY, dir.path() );
    EXPECT_FALSE( Contains( deep.out, "File not found" ) ) << deep.out;
    EXPECT_FALSE( Contains( deep.out, "No files to send!" ) ) << deep.out;
}

} // namespace
} // namespace vyk::test
