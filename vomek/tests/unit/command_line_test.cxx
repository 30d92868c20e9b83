#include "frontend/command_line.hxx"
#include "state/process_state.hxx"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
CommandLineOptions Parse( std::vector<std::string> args )
{
    args.insert( args.begin(), "vomek" );
    std::vector<char *> argv;
    for ( auto & a : args )
        argv.push_back( a.data() );
    argv.push_back( nullptr );
    return ParseCommandLine( (int) args.size(), argv.data() );
}
} // namespace

TEST( CommandLineOptions, RowsOfCapitalCKeptFrom25To50ModuloByte )
{
    struct Case
    {
        const char * arg;
        int rows;
    } cases[] = {
        { "-C", 25 },    { "-C:25", 25 }, { "-C:43", 43 }, { "-C:50", 50 },  { "-C:30", 30 },
        { "-C:24", 25 }, { "-C:51", 25 }, { "-C:60", 25 }, { "-C:281", 25 }, { "-C:299", 43 },
    };
    for ( const auto & c : cases )
    {
        auto options = Parse( { c.arg, "prog" } );
        EXPECT_TRUE( options.forceRows ) << c.arg;
        EXPECT_EQ( c.rows, options.rows ) << c.arg;
    }
}

TEST( CommandLineOptions, OnlyTheSecondCharacterCountsAndLettersIgnoreCase )
{
    g_forceConsole = false;
    auto options = Parse( { "-pfoo", "-T", "/d", "-kWrite", "-S:1000", "-Z:ff", "-c", "prog" } );
    EXPECT_TRUE( options.showPerformance );
    EXPECT_TRUE( options.trace );
    EXPECT_TRUE( options.dontClearDisplay );
    EXPECT_EQ( ksm_Write, options.keystrokeMode );
    EXPECT_EQ( 1000u, options.clockRate );
    EXPECT_TRUE( options.haveAffinityMask );
    EXPECT_EQ( 0xffu, options.affinityMask );
    EXPECT_TRUE( g_forceConsole );
    EXPECT_FALSE( options.forceRows );
    g_forceConsole = false;
}

TEST( CommandLineOptions, DosVersionIsMajorInAlAndMinorInAh )
{
    EXPECT_EQ( 0x1e03, Parse( { "prog" } ).dosVersion );
    struct Case
    {
        const char * arg;
        uint16_t ax;
    } cases[] = {
        { "--dos-version=3.30", 0x1e03 }, { "--dos-version=4.00", 0x0004 }, { "--dos-version=5.00", 0x0005 },
        { "--dos-version=2.11", 0x0b02 }, { "--dos-version=3.05", 0x0503 }, { "--dos-version=9.99", 0x6309 },
    };
    for ( const auto & c : cases )
        EXPECT_EQ( c.ax, Parse( { c.arg, "prog" } ).dosVersion ) << c.arg;
}

TEST( CommandLineOptions, CpuModelIsThe8086UnlessTheOptionNamesThe80286 )
{
    EXPECT_EQ( CpuModel::I8086, Parse( { "prog" } ).cpuModel );
    EXPECT_EQ( CpuModel::I8086, Parse( { "--cpu=8086", "prog" } ).cpuModel );
    EXPECT_EQ( CpuModel::I80286, Parse( { "--cpu=80286", "prog" } ).cpuModel );
    EXPECT_EQ( CpuModel::I8086, Parse( { "--cpu=80286", "--cpu=8086", "prog" } ).cpuModel ) << "the last one counts";
}

TEST( CommandLineOptions, DriveFoldersGoToTheirLetters )
{
    auto options = Parse( { "--drive=d:/some/folder", "-t", "--drive=Z:rel", "prog" } );
    for ( size_t drive = 0; drive < options.driveFolders.size(); drive++ )
    {
        const char * expected = 3 == drive ? "/some/folder" : 25 == drive ? "rel" : "";
        EXPECT_EQ( expected, options.driveFolders[ drive ] ) << drive;
    }
    EXPECT_TRUE( options.trace );
}

TEST( CommandLineOptions, EverythingAfterProgramBelongsToTheProgram )
{
    auto options = Parse( { "-t", "prog", "-x", "/p", "arg" } );
    EXPECT_EQ( "prog", options.program );
    EXPECT_EQ( " -x /p arg", options.commandTail );
    EXPECT_FALSE( options.showPerformance );
}

TEST( CommandLineOptions, AbsoluteHostPathIsTheProgramNotAnOption )
{
    auto options = Parse( { "/home/someone/dos/prog.com", "x" } );
    EXPECT_EQ( "/home/someone/dos/prog.com", options.program );
    EXPECT_EQ( " x", options.commandTail );
    auto rooted = Parse( { "/r:/some/folder", "prog" } );
    EXPECT_EQ( "/some/folder", rooted.rootArg );
}

TEST( CommandTail, SkipsArgumentsThatWouldPassTheLimitAndTriesTheNext )
{
    std::string a60( 60, 'a' ), b60( 60, 'b' ), c3( 3, 'c' ), d1( 1, 'd' );
    std::vector<std::string> args = { "vomek", "prog", a60, b60, c3, d1 };
    std::vector<char *> argv;
    for ( auto & a : args )
        argv.push_back( a.data() );
    // " a60" is 61; adding b60 needs 61 + 60 + 3 = 124 <= 126: kept (122).
    // c3: 122 + 3 + 3 = 128 > 126: skipped. d1: 122 + 1 + 3 = 126: kept.
    std::string tail = BuildCommandTail( (int) args.size(), argv.data(), 2 );
    EXPECT_EQ( " " + a60 + " " + b60 + " d", tail );
    EXPECT_EQ( 124u, tail.size() );
}

TEST( CommandTail, EmptyWithoutArgumentsAndSpaceLedOtherwise )
{
    std::vector<std::string> args = { "vomek", "prog", "-x" };
    std::vector<char *> argv;
    for ( auto & a : args )
        argv.push_back( a.data() );
    EXPECT_EQ( "", BuildCommandTail( 2, argv.data(), 2 ) );
    EXPECT_EQ( " -x", BuildCommandTail( 3, argv.data(), 2 ) );
}
