// The values switches leave in the settings (what the command line test cannot see from
// outside).

#include "cli/arguments.hxx"
#include "cli/startup_checks.hxx"
#include "cli/time_limit.hxx"

#include "run_program.hxx"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace vyk {
namespace {

struct Processed
{
    Settings settings;
    SendList sendList;
    ReceiveTarget target;
    bool error = false;
};

Processed Process( std::vector<std::string> args, std::uint32_t now = 0 )
{
    Processed p;
    Console console;
    ArgumentProcessor processor( p.settings, p.sendList, p.target, console, now );
    for ( const std::string & a : args )
        processor.process( a );
    processor.finish();
    p.error = processor.errorRecorded();
    return p;
}

struct ValueCase
{
    const char * name;
    std::vector<std::string> args;
    std::function<bool( const Settings & )> holds;
};

void PrintTo( const ValueCase & c, std::ostream * os ) { *os << c.name; }

class SwitchValue : public ::testing::TestWithParam<ValueCase>
{};

TEST_P( SwitchValue, IsStored )
{
    std::vector<std::string> args = GetParam().args;
    args.push_back( "rz" );
    const Processed p = Process( args );
    EXPECT_FALSE( p.error );
    EXPECT_TRUE( GetParam().holds( p.settings ) );
}

INSTANTIATE_TEST_SUITE_P(
    Table, SwitchValue,
    ::testing::Values(
        ValueCase{ "Defaults",
                   {},
                   []( const Settings & s ) {
                       return s.portNumber == 2 && s.overwriteMode == 2 && s.timeoutSeconds == 80 && s.crashRecovery &&
                           s.chatAllowed && s.timeLimitTicks == NoTimeLimit && s.largestFileBytes == NoSizeLimit &&
                           s.fifoTriggerLevel == 8 && s.lineSpeed == 0;
                   } },
        ValueCase{ "TimeoutRaisedToThirty", { "-ti5" }, []( const Settings & s ) { return s.timeoutSeconds == 30; } },
        ValueCase{ "TimeoutRaisedToNextTen", { "-ti45" }, []( const Settings & s ) { return s.timeoutSeconds == 50; } },
        ValueCase{ "TimeoutCappedAt600", { "-ti9999" }, []( const Settings & s ) { return s.timeoutSeconds == 600; } },
        ValueCase{ "TenMinutes", { "-t10" }, []( const Settings & s ) { return s.timeLimitTicks == 10920 && s.timeLimitByT; } },
        ValueCase{ "TwoMinuteFloor", { "-t1" }, []( const Settings & s ) { return s.timeLimitTicks == 2184; } },
        ValueCase{ "ExtendedLimit", { "-xt3" }, []( const Settings & s ) { return s.timeLimitTicks == 3276 && s.timeLimitByXt; } },
        ValueCase{ "OverwriteBare", { "-o" }, []( const Settings & s ) { return s.overwriteMode == 1; } },
        ValueCase{ "OverwriteLimited", { "-o7" }, []( const Settings & s ) { return s.overwriteMode == 3; } },
        ValueCase{ "SecondZfin", { "-oo" }, []( const Settings & s ) { return s.secondZfin && s.overwriteMode == 2; } },
        ValueCase{ "Blocks4k", { "-84" }, []( const Settings & s ) { return s.blocks8k && s.startBlockSize == 4096; } },
        ValueCase{ "Blocks3OnlyRaisesTheLimit", { "-83" }, []( const Settings & s ) { return s.blocks8k && s.startBlockSize == 0; } },
        ValueCase{ "SizeLimitInKilobytes", { "-i1024" }, []( const Settings & s ) { return s.largestFileBytes == 1048576; } },
        ValueCase{ "SizeLimitZeroIsNone", { "-i0" }, []( const Settings & s ) { return s.largestFileBytes == NoSizeLimit; } },
        ValueCase{ "MinimumCpsCapped", { "-z99999" }, []( const Settings & s ) { return s.minimumCps == 65535; } },
        ValueCase{ "NotANumberCountsAsZero", { "-zfast" }, []( const Settings & s ) { return s.minimumCps == 0; } },
        ValueCase{ "AddressAndIrq",
                   { "-c3e8,5" },
                   []( const Settings & s ) { return s.portNumber == 2 && s.portAddress == 0x3E8 && s.portIrq == 5; } },
        ValueCase{ "LaterOverridesEarlier", { "-c1", "-c3" }, []( const Settings & s ) { return s.portNumber == 3; } },
        ValueCase{ "IdleMethods", { "-os2c" }, []( const Settings & s ) { return s.idleMethod == IdleMethod::Halt; } },
        ValueCase{ "NoWindowAlsoNoChat", { "-nowin" }, []( const Settings & s ) { return s.noWindow && !s.chatAllowed; } },
        ValueCase{ "LogSwitchesShareOneFile",
                   { "-ld/dev/null", "-lz/dev/zero" },
                   []( const Settings & s ) { return s.logFile == "/dev/zero" && s.dszLog && s.ownLog; } },
        ValueCase{ "MailPathKeepsItsCase",
                   { "-FMX:/Mail/In" },
                   []( const Settings & s ) { return s.fidoMailPath == "/Mail/In" && s.anyDayBundles; } } ),
    []( const ::testing::TestParamInfo<ValueCase> & p ) { return std::string( p.param.name ); } );

TEST( TimeOfDayLimit, CountsFromNowAndWrapsToTheNextDay )
{
    const std::uint32_t noon = 43200 * 182 / 10; // 12:00:00 at 18.2 ticks per second
    EXPECT_EQ( TimeLimitTicks( "13:00", noon ), 3600u * 182 / 10 );
    EXPECT_EQ( TimeLimitTicks( "12:00:30", noon ), 2184u ); // 546 ticks, raised to two minutes
    EXPECT_EQ( TimeLimitTicks( "11:00", noon ), 11u * 3600 * 182 / 10 + TicksPerDay - noon );
    EXPECT_EQ( TimeLimitTicks( "99:99", 0 ), static_cast<std::uint32_t>( ( 23 * 3600 + 59 * 60 ) * 18.2 + 0.5 ) );
}

TEST( ReceiveTarget, DirectoryOrFixedName )
{
    TempDir dir;
    EXPECT_EQ( Process( { "rz", dir.path() } ).target.directory, dir.path() );
    const Processed named = Process( { "rz", dir.file( "FILE.ZIP" ) } );
    EXPECT_FALSE( named.error );
    EXPECT_EQ( named.target.directory, dir.path() );
    EXPECT_EQ( named.target.fileName, "FILE.ZIP" );
    EXPECT_FALSE( FileExists( dir.file( "FILE.ZIP" ) ) );
    EXPECT_TRUE( Process( { "rz", dir.file( "much-too-long.name" ) } ).error );
}

TEST( SendList, RecursesOnlyWithSAndSkipsDotNames )
{
    TempDir dir;
    std::filesystem::create_directories( dir.file( "sub/deeper" ) );
    WriteFile( dir.file( "a.txt" ), "12345" );
    WriteFile( dir.file( ".hidden" ), "x" );
    WriteFile( dir.file( "sub/b.txt" ), "1" );
    WriteFile( dir.file( "sub/deeper/c.txt" ), "12" );
    const Processed flat = Process( { "sz", dir.file( "*" ) } );
    ASSERT_EQ( flat.sendList.files.size(), 1u );
    EXPECT_EQ( flat.sendList.files[0].path, ShownHostPath( dir.file( "a.txt" ) ) );
    const Processed deep = Process( { "-s", "sz", dir.file( "*.*" ) } );
    ASSERT_EQ( deep.sendList.files.size(), 3u );
    EXPECT_EQ( deep.sendList.files[2].path, ShownHostPath( dir.file( "sub/deeper/c.txt" ) ) );
    EXPECT_EQ( deep.sendList.totalBytes, 8u );
    EXPECT_EQ( Process( { "sz", dir.file( ".hidden" ) } ).sendList.files.size(), 1u );
}

} // namespace
} // namespace vyk

namespace vyk {
namespace {

TEST( LogChoice, DszlogThenVyklogFromTheEnvironment )
{
    TempDir dir;
    SetEnvironmentValue( "DSZLOG", dir.file( "dsz.log" ) );
    SetEnvironmentValue( "VYKLOG", std::nullopt );
    Settings dszOnly;
    ChooseLogFromEnvironment( dszOnly );
    EXPECT_EQ( dszOnly.logFile, dir.file( "dsz.log" ) );
    EXPECT_TRUE( dszOnly.dszLog );
    EXPECT_FALSE( dszOnly.ownLog );
    EXPECT_FALSE( FileExists( dir.file( "dsz.log" ) ) ); // created by the first log line only

    SetEnvironmentValue( "VYKLOG", dir.file( "vyk.log" ) );
    Settings both;
    ChooseLogFromEnvironment( both );
    EXPECT_EQ( both.logFile, dir.file( "vyk.log" ) );
    EXPECT_TRUE( both.ownLog );

    SetEnvironmentValue( "DSZLOG", dir.file( "no/such/dir/dsz.log" ) );
    SetEnvironmentValue( "VYKLOG", dir.file( "*.log" ) );
    Settings neither;
    ChooseLogFromEnvironment( neither );
    EXPECT_TRUE( neither.logFile.empty() );
    SetEnvironmentValue( "DSZLOG", std::nullopt );
    SetEnvironmentValue( "VYKLOG", std::nullopt );
}

} // namespace
} // namespace vyk
