// The cpu-conformance developer tool run as a program: its summary line, its failure lines on
// a vector file that disagrees with the CPU, and its exit codes.

#include "run_program.hxx"

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>

namespace
{
const std::string VectorFolder = std::string( SHARED_DATA_DIR ) + "/conformance/8086";

// The last line without its end, LF or CR LF (a Windows program's text output).
std::string LastLine( const std::string & text )
{
    std::string t = text;
    while ( !t.empty() && ( '\n' == t.back() || '\r' == t.back() ) )
        t.pop_back();
    return t.substr( t.rfind( '\n' ) + 1 );
}

// A folder with the shared metadata and one vector file holding `tests` (a JSON array).
void WriteVectorFile( const TempDir & dir, const std::string & name, const std::string & tests )
{
    std::filesystem::copy_file( VectorFolder + "/metadata.json", dir.file( "metadata.json" ) );
    gzFile gz = gzopen( dir.file( name ).c_str(), "wb" );
    ASSERT_NE( nullptr, gz );
    ASSERT_EQ( static_cast<int>( tests.size() ), gzwrite( gz, tests.data(), static_cast<unsigned>( tests.size() ) ) );
    gzclose( gz );
}

// Registers of a vector, CS:IP at 1000:0100 and ES at 2000h.
std::string Registers( const std::string & ax )
{
    return R"("regs":{"ax":)" + ax +
        R"(,"bx":0,"cx":0,"dx":0,"cs":4096,"ss":8192,"ds":0,"es":8192,"sp":256,"bp":0,)"
        R"("si":0,"di":0,"ip":256,"flags":61442})";
}
} // namespace

TEST( ConformanceTool, PassingFileEndsWithTheSummary )
{
    if ( !std::filesystem::exists( VectorFolder + "/27.json.gz" ) )
        GTEST_SKIP() << "no test vectors in " << VectorFolder;
    ProgramResult r = RunProgram( { { CPU_CONFORMANCE_BINARY, VectorFolder + "/27.json.gz" } } );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_EQ( "750 passed, 0 failed", LastLine( r.out ) );
}

TEST( ConformanceTool, The80286RunsItsRealModeVectors )
{
    const std::string folder = std::string( SHARED_DATA_DIR ) + "/conformance/80286";
    if ( !std::filesystem::exists( folder + "/27.json.gz" ) )
        GTEST_SKIP() << "no test vectors in " << folder;
    ProgramResult r = RunProgram( { { CPU_CONFORMANCE_BINARY, "--cpu=80286", folder + "/27.json.gz" } } );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_EQ( "300 passed, 0 failed", LastLine( r.out ) );
}

TEST( ConformanceTool, UnknownProcessorIsAUsageError )
{
    ProgramResult r = RunProgram( { { CPU_CONFORMANCE_BINARY, "--cpu=80386", VectorFolder } } );
    EXPECT_EQ( 2, r.exitCode );
    EXPECT_NE( std::string::npos, r.err.find( "usage: cpu-conformance [--cpu=8086|--cpu=80286]" ) ) << r.err;
}

TEST( ConformanceTool, ChangedExpectationIsReportedPerTest )
{
    if ( !std::filesystem::exists( VectorFolder + "/metadata.json" ) )
        GTEST_SKIP() << "no test vectors in " << VectorFolder;
    TempDir dir;
    // One INC AX test whose recorded result is wrong on purpose.
    WriteVectorFile( dir, "40.json.gz",
                     R"([{"name":"inc ax","bytes":[64],"initial":{)" + Registers( "1" ) +
                         R"(,"ram":[[65792,64],[65793,144]],"queue":[]},)"
                         R"("final":{"regs":{"ax":3,"ip":257},"ram":[[65792,64],[65793,144]],"queue":[]},"test_num":7}])" );
    ProgramResult r = RunProgram( { { CPU_CONFORMANCE_BINARY, dir.path() } } );
    EXPECT_EQ( 1, r.exitCode );
    EXPECT_NE( std::string::npos, r.out.find( "40.json.gz 7 inc ax: ax 0002 expected 0003" ) ) << r.out;
    EXPECT_EQ( "0 passed, 1 failed", LastLine( r.out ) );
}

TEST( ConformanceTool, UnreadableFileIsAnError )
{
    TempDir dir;
    WriteFile( dir.file( "metadata.json" ), R"({"opcodes":{}})" );
    WriteFile( dir.file( "00.json.gz" ), "not gzip" );
    ProgramResult r = RunProgram( { { CPU_CONFORMANCE_BINARY, dir.file( "00.json.gz" ) } } );
    EXPECT_NE( 0, r.exitCode );
    EXPECT_NE( std::string::npos, r.err.find( "cpu-conformance: cannot" ) ) << r.err;
}

// The hardware takes the high byte of a word at offset FFFFh from offset 0000h; the emulator
// takes the next linear byte, also for the accumulator moves with a direct address.
TEST( ConformanceTool, WordAtOffsetFFFFhOfAccumulatorMoveFollowsTheOwnRule )
{
    if ( !std::filesystem::exists( VectorFolder + "/metadata.json" ) )
        GTEST_SKIP() << "no test vectors in " << VectorFolder;
    TempDir dir;
    // mov ax,[es:FFFFh] reading 34h at 2000:FFFF and 12h at 2000:0000; then mov [es:FFFFh],ax.
    WriteVectorFile( dir, "A1.json.gz",
                     R"([{"name":"mov ax, es:[FFFFh]","bytes":[38,161,255,255],"initial":{)" + Registers( "0" ) +
                         R"(,"ram":[[65792,38],[65793,161],[65794,255],[65795,255],[196607,52],[131072,18]],"queue":[]},)"
                         R"("final":{"regs":{"ax":4660,"ip":260},"ram":[[196607,52],[131072,18]],"queue":[]},"test_num":1},)"
                         R"({"name":"mov es:[FFFFh], ax","bytes":[38,163,255,255],"initial":{)" +
                         Registers( "48879" ) +
                         R"(,"ram":[[65792,38],[65793,163],[65794,255],[65795,255],[196607,0],[131072,0]],"queue":[]},)"
                         R"("final":{"regs":{"ip":260},"ram":[[196607,239],[131072,190]],"queue":[]},"test_num":2}])" );
    ProgramResult r = RunProgram( { { CPU_CONFORMANCE_BINARY, dir.path() } } );
    EXPECT_EQ( 0, r.exitCode ) << r.out;
    EXPECT_NE( std::string::npos,
               r.out.find( "A1.json.gz: 2 tests follow the emulator's rule: a word in memory is read "
                           "and written as consecutive linear bytes" ) )
        << r.out;
    EXPECT_EQ( "2 passed, 0 failed", LastLine( r.out ) );
}
