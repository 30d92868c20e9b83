// Real transfers between vyk and lrzsz and between two copies of vyk, through the fault
// relay: batches of awkward sizes and contents, names, directories, overwrite modes, crash
// recovery, a noisy line and a line that goes dead.

#include "transfer_cases.hxx"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace vyk::test {
namespace {

namespace fs = std::filesystem;

class BatchTransfer : public ::testing::TestWithParam<BatchCase>
{};

TEST_P( BatchTransfer, EveryFileArrivesIntact ) { ExpectTheBatchArrivesIntact( GetParam(), {} ); }

INSTANTIATE_TEST_SUITE_P( Pairs, BatchTransfer, ::testing::ValuesIn( BatchCases() ), BatchCaseName );

TEST( Transfer, TwentyMegabytesEachWay )
{
    TempDir from;
    const std::string content = RandomBytes( 20 << 20, 9 );
    WriteFile( from.file( "twenty.bin" ), content );
    for ( Pair pair : { Pair::VykToRz, Pair::SzToVyk, Pair::VykToVyk } )
    {
        if ( pair != Pair::VykToVyk && !LrzszInstalled() )
            continue;
        TempDir to;
        const TransferResult r = RunTransfer(
            Between( pair, { from.file( "twenty.bin" ) }, { "", pair, { "-8" }, {} }, to.path() ) );
        EXPECT_EQ( r.receiverExit, 0 ) << r.run.err;
        EXPECT_TRUE( ReadFile( to.file( pair == Pair::VykToRz ? "twenty.bin" : "TWENTY.BIN" ) ) == content )
            << static_cast<int>( pair );
    }
}

TEST( Transfer, OverAPseudoTerminal )
{
    if ( std::string_view( SOCAT ).empty() )
        GTEST_SKIP() << "socat is not installed";
    TempDir from;
    TempDir to;
    const std::string content = EveryByteValue() + RandomBytes( 100000, 5 );
    WriteFile( from.file( "tty.bin" ), content );
    ProgramRun run;
    run.args = { SOCAT, std::string( "EXEC:" ) + VYK_BINARY + " -q sz " + from.file( "tty.bin" ) + ",pty,raw,echo=0",
                 std::string( "EXEC:" ) + VYK_BINARY + " -q rz" };
    run.workingDir = to.path();
    run.env = { "VYK_COM2=-" };
    run.timeoutSeconds = 60;
    const ProgramResult r = RunProgram( run );
    EXPECT_FALSE( r.timedOut );
    EXPECT_TRUE( ReadFile( to.file( "TTY.BIN" ) ) == content ) << r.err;
}

TEST( Transfer, NamesAreCleanedToDosNames )
{
    if ( !LrzszInstalled() )
        GTEST_SKIP() << "lrzsz is not installed";
    TempDir from;
    TempDir to;
    const std::map<std::string, std::string> names = {
        { "My File.tar.gz", "MY-FILE.TAR" },
        { "verylongname.text", "VERYLONG.TEX" },
        { ".profile", "PROFILE" },
        { "readme", "README" },
        { "con", "$CON" },
        { "a;b=c.txt", "A-B-C.TXT" },
    };
    std::vector<std::string> paths;
    for ( const auto & [offered, stored] : names )
    {
        WriteFile( from.file( offered ), offered );
        paths.push_back( from.file( offered ) );
    }
    const TransferResult r = RunTransfer( Between( Pair::SzToVyk, paths, {}, to.path() ) );
    EXPECT_EQ( r.receiverExit, 0 ) << r.run.err;
    for ( const auto & [offered, stored] : names )
        EXPECT_EQ( ReadFile( to.file( stored ) ), offered ) << stored;
}

TEST( Transfer, SubdirectoriesStayBelowTheTarget )
{
    TempDir root;
    const std::string from = root.file( "from" );
    const std::string to = root.file( "in" );
    fs::create_directories( from + "/docs/deep" );
    fs::create_directories( to );
    WriteFile( from + "/docs/a.txt", "a" );
    WriteFile( from + "/docs/deep/b.txt", "b" );
    WriteFile( root.file( "x" ), "outside" );
    // With -p the sender offers the paths as listed: relative ones climbing out and absolute ones.
    Transfer t;
    t.receiveDir = to;
    t.sender = Vyk( { "-p", "sz", "../from/docs/a.txt", from + "/docs/deep/b.txt", "../x" } );
    t.receiver = Vyk( { "-s", "rz" } );
    const TransferResult r = RunTransfer( t );
    EXPECT_EQ( r.receiverExit, 0 ) << r.run.err;
    EXPECT_EQ( ReadFile( to + "/FROM/DOCS/A.TXT" ), "a" );
    EXPECT_EQ( ReadFile( to + "/X" ), "outside" );
    EXPECT_EQ( ReadFile( root.file( "x" ) ), "outside" );
    // The absolute path is kept as a tree inside the target.
    const std::string absolute = fs::path( from ).relative_path().string();
    std::string upper;
    for ( char ch : absolute )
        upper += static_cast<char>( std::toupper( static_cast<unsigned char>( ch ) ) );
    EXPECT_EQ( ReadFile( to + "/" + upper + "/DOCS/DEEP/B.TXT" ), "b" );
    for ( const auto & entry : fs::recursive_directory_iterator( root.path() ) )
    {
        const std::string p = entry.path().string();
        EXPECT_TRUE( p.rfind( from, 0 ) == 0 || p.rfind( to, 0 ) == 0 || p == root.file( "x" ) ) << p;
    }
}

struct OverwriteCase
{
    const char * mode;
    int receiverExit;
    std::map<std::string, std::string> expected; // stored name: content
};

class Overwrite : public ::testing::TestWithParam<OverwriteCase>
{};

TEST_P( Overwrite, ExistingFilesAreTreatedByTheMode )
{
    const OverwriteCase & c = GetParam();
    TempDir from;
    TempDir to;
    WriteFile( from.file( "file.zip" ), "new" );
    SetTime( from.file( "file.zip" ), 2 );
    WriteFile( to.file( "FILE.ZIP" ), "old" );
    WriteFile( to.file( "FILE.ZI1" ), "older" );
    Transfer t;
    t.receiveDir = to.path();
    t.sender = Vyk( { "sz", from.file( "file.zip" ) } );
    t.receiver = Vyk( { c.mode, "rz" } );
    const TransferResult r = RunTransfer( t );
    EXPECT_EQ( r.receiverExit, c.receiverExit ) << r.run.err;
    std::size_t files = 0;
    for ( [[maybe_unused]] const auto & entry : fs::directory_iterator( to.path() ) )
        ++files;
    EXPECT_EQ( files, c.expected.size() );
    for ( const auto & [name, content] : c.expected )
        EXPECT_EQ( ReadFile( to.file( name ) ), content ) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Overwrite,
    ::testing::Values( OverwriteCase{ "-o0", 1, { { "FILE.ZIP", "old" }, { "FILE.ZI1", "older" } } },
                       OverwriteCase{ "-o1", 0, { { "FILE.ZIP", "new" }, { "FILE.ZI1", "older" } } },
                       OverwriteCase{ "-o2", 0, { { "FILE.ZIP", "old" }, { "FILE.ZI1", "older" }, { "FILE.ZI2", "new" } } },
                       OverwriteCase{ "-o3", 0, { { "FILE.ZIP", "new" }, { "FILE.ZI1", "older" }, { "FILE.ZI2", "old" } } } ),
    []( const auto & param_info ) { return std::string( param_info.param.mode + 1 ); } );

TEST( Transfer, ACompleteCopyIsSkipped )
{
    TempDir from;
    TempDir to;
    WriteFile( from.file( "same.txt" ), "same content" );
    SetTime( from.file( "same.txt" ), 1 );
    Transfer t;
    t.receiveDir = to.path();
    t.sender = Vyk( { "sz", from.file( "same.txt" ) } );
    t.receiver = Vyk( { "-lz" + to.file( "vyk.log" ), "rz" } );
    EXPECT_EQ( RunTransfer( t ).receiverExit, 0 );
    const TransferResult again = RunTransfer( t );
    EXPECT_EQ( again.receiverExit, 0 );
    EXPECT_EQ( again.senderExit, 0 );
    EXPECT_FALSE( FileExists( to.file( "SAME.TX1" ) ) );
    EXPECT_EQ( ReadFile( to.file( "SAME.TXT" ) ), "same content" );
}

class CrashRecovery : public ::testing::TestWithParam<RecoveryCase>
{};

TEST_P( CrashRecovery, AnInterruptedTransferResumes ) { ExpectAnInterruptedTransferToResume( GetParam(), {} ); }

INSTANTIATE_TEST_SUITE_P( Pairs, CrashRecovery, ::testing::ValuesIn( RecoveryCases() ), RecoveryCaseName );

TEST( Transfer, WithoutCrashRecoveryTheBrokenFileGoes )
{
    TempDir from;
    TempDir to;
    WriteFile( from.file( "gone.bin" ), RandomBytes( 400000, 12 ) );
    Transfer t = Between( Pair::VykToVyk, { from.file( "gone.bin" ) }, { "x", Pair::VykToVyk, {}, { "-r" } }, to.path() );
    t.relayOptions = { "--cut-after", "200000" };
    const TransferResult r = RunTransfer( t );
    EXPECT_NE( r.receiverExit, 0 );
    EXPECT_FALSE( FileExists( to.file( "GONE.BIN" ) ) );
}

class NoisyLine : public ::testing::TestWithParam<NoisyCase>
{};

TEST_P( NoisyLine, TransfersEndIntact ) { ExpectTheNoisyLineTransferEndsIntact( GetParam(), {} ); }

INSTANTIATE_TEST_SUITE_P( Pairs, NoisyLine, ::testing::ValuesIn( NoisyCases() ), NoisyCaseName );

TEST( Transfer, APeerThatDisappearsEndsTheRunCleanly )
{
    TempDir from;
    TempDir to;
    WriteFile( from.file( "lost.bin" ), RandomBytes( 300000, 13 ) );
    // The receiver goes away after the first bytes: the sender loses it.
    Transfer t;
    t.receiveDir = to.path();
    t.sender = Vyk( { "sz", from.file( "lost.bin" ) } );
    t.receiver = { "sh", "-c", "head -c 10 >/dev/null" };
    t.timeoutSeconds = 30;
    const TransferResult r = RunTransfer( t );
    EXPECT_EQ( r.senderExit, 1 ) << r.run.err;
    EXPECT_NE( r.run.err.find( "Transfer aborted (Errorlevel 1)." ), std::string::npos ) << r.run.err;
}

TEST( Transfer, ACommandFromTheSenderIsNeverRun )
{
    if ( !LrzszInstalled() )
        GTEST_SKIP() << "lrzsz is not installed";
    TempDir to;
    Transfer t;
    t.receiveDir = to.path();
    t.sender = { LRZSZ_SZ, "-q", "-c", "touch pwned" };
    t.receiver = Vyk( { "rz" } );
    t.timeoutSeconds = 30;
    const TransferResult r = RunTransfer( t );
    EXPECT_EQ( r.receiverExit, 0 ) << r.run.err;
    EXPECT_FALSE( FileExists( to.file( "pwned" ) ) );
}

TEST( Transfer, LogLinesInBothFormats )
{
    TempDir from;
    TempDir to;
    WriteFile( from.file( "report.txt" ), std::string( 12345, 'r' ) );
    Transfer t;
    t.receiveDir = to.path();
    t.sender = Vyk( { "-ld" + to.file( "send.log" ), "sz", from.file( "report.txt" ) } );
    t.receiver = Vyk( { "-b19200", "-ld" + to.file( "dsz.log" ), "rz" } );
    ASSERT_EQ( RunTransfer( t ).receiverExit, 0 );
    const std::string dsz = ReadFile( to.file( "dsz.log" ) );
    EXPECT_TRUE( Matches( dsz, "Z  12345 19200 bps *# cps   0 errors     0 1024 report.txt 0\n" ) ) << dsz;
    const std::string sent = ReadFile( to.file( "send.log" ) );
    EXPECT_TRUE( Matches( sent, "z  12345 19200 bps *# cps   0 errors     0 1024 */report.txt -1\n" ) ) << sent;

    TempDir again;
    t.receiveDir = again.path();
    t.receiver = Vyk( { "-lz" + again.file( "own.log" ), "rz" } );
    ASSERT_EQ( RunTransfer( t ).receiverExit, 0 );
    const std::string own = ReadFile( again.file( "own.log" ) );
    std::string dir = again.path();
    for ( char & ch : dir )
        ch = static_cast<char>( std::tolower( static_cast<unsigned char>( ch ) ) );
    EXPECT_TRUE( Matches( own, "Z ##-##-## ##:##:##  " + dir + "/report.txt, 12345 bytes, *# s, *# cps\n" ) ) << own;
}

} // namespace
} // namespace vyk::test

namespace vyk::test {
namespace {

TEST( Transfer, TimeSynchronisationIsLoggedAndLeavesNoFile )
{
    TempDir from;
    TempDir to;
    WriteFile( from.file( "data.txt" ), "data" );
    Transfer t;
    t.receiveDir = to.path();
    t.sender = { "sh", "-c",
                 "cd '" + from.path() + "' && exec " + VYK_BINARY + " -q -ts -lz" + from.file( "send.log" ) + " sz data.txt" };
    t.receiver = Vyk( { "-ts", "-lz" + to.file( "vyk.log" ), "rz" } );
    const TransferResult r = RunTransfer( t );
    EXPECT_EQ( r.senderExit, 0 ) << r.run.err;
    EXPECT_EQ( r.receiverExit, 0 ) << r.run.err;
    EXPECT_EQ( ReadFile( to.file( "DATA.TXT" ) ), "data" );
    EXPECT_FALSE( FileExists( to.file( "$TIME$.T" ) ) );
    EXPECT_FALSE( FileExists( from.file( "$time$.t" ) ) );
    const std::string log = ReadFile( to.file( "vyk.log" ) );
    EXPECT_TRUE( Matches( log, "*\nT ##-##-## ##:##:##  *#s\n" ) ) << log;
    EXPECT_NE( ReadFile( from.file( "send.log" ) ).find( "  $time$.t, 0 bytes" ), std::string::npos )
        << ReadFile( from.file( "send.log" ) );
}

TEST( Transfer, FilesAboveTheSizeLimitAreSkipped )
{
    TempDir from;
    TempDir to;
    WriteFile( from.file( "large.bin" ), RandomBytes( 2000000, 30 ) );
    WriteFile( from.file( "small.bin" ), "small" );
    Transfer t;
    t.receiveDir = to.path();
    t.sender = Vyk( { "sz", from.file( "large.bin" ), from.file( "small.bin" ) } );
    t.receiver = Vyk( { "-i1024", "-lz" + to.file( "vyk.log" ), "rz" } );
    const TransferResult r = RunTransfer( t );
    EXPECT_EQ( r.senderExit, 0 ) << r.run.err;
    EXPECT_EQ( r.receiverExit, 0 ) << r.run.err;
    EXPECT_FALSE( FileExists( to.file( "LARGE.BIN" ) ) );
    EXPECT_EQ( ReadFile( to.file( "SMALL.BIN" ) ), "small" );
    EXPECT_NE( ReadFile( to.file( "vyk.log" ) ).find( "large.bin, 0/2000000 bytes, " ), std::string::npos )
        << ReadFile( to.file( "vyk.log" ) );
}

} // namespace
} // namespace vyk::test
