#include "run_program.hxx"

#include <gtest/gtest.h>

#include <string>

namespace
{
ProgramResult RunVomek( std::vector<std::string> args, const std::string & input = "", const std::string & dir = "" )
{
    args.insert( args.begin(), VOMEK_BINARY );
    return RunProgram( { args, input, dir, {}, 30 } );
}

TEST( VideoPrograms, TtyModeWritesTheProgramBytesUnchanged )
{
    ProgramResult r = RunVomek( { "-c", DOS_FIXTURE_DIR "/VID_TTY.COM" } );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_EQ( "Hello\r\n\xc9\xcd\xbb\nx", r.out );
}

TEST( VideoPrograms, TextModeScreenShowsInTheDump )
{
    ProgramResult r = RunVomek( { "-m", DOS_FIXTURE_DIR "/VID_SCREEN.COM" } );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( 0, r.exitCode );
    std::string expected = "  cga memory buffer 0\n"
                           "    row 02: '          VOMEK SCREEN" +
        std::string( 58, ' ' ) +
        "'\n"
        "    row 03: 'direct write" +
        std::string( 68, ' ' ) +
        "'\n"
        "    row 08: 'X" +
        std::string( 78, ' ' ) + "W'\n";
    EXPECT_EQ( expected, r.out );
}

TEST( VideoPrograms, RedirectedOutputGetsNoEscapeSequences )
{
    ProgramResult r = RunVomek( { DOS_FIXTURE_DIR "/VID_SCREEN.COM" } );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( std::string::npos, r.out.find( '\x1b' ) ) << r.out;
}
} // namespace
