#include "run_program.hxx"

#include <gtest/gtest.h>

#include <string>

namespace
{
ProgramResult RunEcho( const std::vector<std::string> & options, const std::string & input, const std::string & dir )
{
    std::vector<std::string> args { VOMEK_BINARY };
    args.insert( args.end(), options.begin(), options.end() );
    args.push_back( DOS_FIXTURE_DIR "/KBD_ECHO.COM" );
    return RunProgram( { args, input, dir, {}, 30 } );
}

TEST( KeyboardPrograms, RedirectedInputArrivesAsKeysWithLineFeedAsEnter )
{
    TempDir dir;
    ProgramResult r = RunEcho( {}, "ab\n", dir.path() );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( "1E61 3062 1C0D ", r.out );
}

TEST( KeyboardPrograms, ControlCharactersTakeTheScanCodeOfTheirKey )
{
    TempDir dir;
    ProgramResult r = RunEcho( {}, "\x1b\t\x7f", dir.path() );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( "011B 0F09 0E7F ", r.out );
}

TEST( KeyboardPrograms, RedirectedBytesAbove7FArriveWholeWithScanCodeZero )
{
    TempDir dir;
    ProgramResult r = RunEcho( {}, "\x84\xe1\xff", dir.path() );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( "0084 00E1 00FF ", r.out );
}

TEST( KeyboardPrograms, RecordedKeysReplayWithoutInput )
{
    TempDir dir;
    ProgramResult recorded = RunEcho( { "-kw" }, "xy\n", dir.path() );
    ASSERT_FALSE( recorded.timedOut );
    EXPECT_EQ( "2D78 1579 1C0D ", recorded.out );
    EXPECT_EQ( "2d7815791c0d", ReadFile( dir.file( "kslog.txt" ) ) );

    ProgramResult replayed = RunEcho( { "-kr" }, "", dir.path() );
    ASSERT_FALSE( replayed.timedOut );
    EXPECT_EQ( "2D78 1579 1C0D ", replayed.out );
}

// A program that only polls for a key idles the host from its second empty poll on, whether it
// asks DOS or the BIOS; one that works between its polls is never slowed down by a sleep.
TEST( KeyboardPrograms, PollingForAKeyIdlesOnlyAProgramThatDoesNothingElse )
{
    struct Case
    {
        const char * mode;
        bool idles;
        const char * what;
    };
    const Case cases[] = {
        { "b", true, "int 21h 0Bh in a loop" },     { "6", true, "int 21h 06h with DL = FFh in a loop" },
        { "k", true, "int 16h 01h in a loop" },     { "B", false, "int 21h 0Bh between work" },
        { "K", false, "int 16h 01h between work" },
    };
    for ( const Case & c : cases )
    {
        TempDir dir;
        ProgramResult r = RunProgram( { { VOMEK_BINARY, "-t", DOS_FIXTURE_DIR "/POLL_IDLE.COM", c.mode }, "", dir.path(), {}, 30 } );
        ASSERT_FALSE( r.timedOut ) << c.what;
        EXPECT_EQ( 0, r.exitCode ) << c.what;
        std::string log = ReadFile( dir.file( "vomek.log" ) );
        EXPECT_EQ( c.idles, std::string::npos != log.find( "  sleeping in SleepAndScheduleInterruptCheck" ) ) << c.what;
    }
}
} // namespace
