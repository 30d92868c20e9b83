// The cpu-conformance developer tool run as a program: its summary line, its failure lines on
// a vector file that disagrees with the CPU, and its exit codes.

#include "run_program.hxx"

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>

namespace
{
const std::string VectorFolder = std::string( SHARED_DATA_DIR ) + "/conformance/8086";

std::string LastLine( const std::string & text )
{
    std::string t = text;
    while ( !t.empty() && '\n' == t.back() )
        t.pop_back();
    return t.substr( t.rfind( '\n' ) + 1 );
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

TEST( ConformanceTool, ChangedExpectationIsReportedPerTest )
{
    if ( !std::filesystem::exists( VectorFolder + "/metadata.json" ) )
        GTEST_SKIP() << "no test vectors in " << VectorFolder;
    TempDir dir;
    std::filesystem::copy_file( VectorFolder + "/metadata.json", dir.file( "metadata.json" ) );
    // One INC AX test whose recorded result is wrong on purpose.
    std::string test =
        R"([{"name":"inc ax","bytes":[64],"initial":{"regs":{"ax":1,"bx":0,"cx":0,"dx":0,"cs":4096,"ss":8192,)"
        R"("ds":0,"es":0,"sp":256,"bp":0,"si":0,"di":0,"ip":256,"flags":61442},"ram":[[65792,64],[65793,144]],"queue":[]},)"
        R"("final":{"regs":{"ax":3,"ip":257},"ram":[[65792,64],[65793,144]],"queue":[]},"test_num":7}])";
    gzFile gz = gzopen( dir.file( "40.json.gz" ).c_str(), "wb" );
    ASSERT_NE( nullptr, gz );
    ASSERT_EQ( static_cast<int>( test.size() ), gzwrite( gz, test.data(), static_cast<unsigned>( test.size() ) ) );
    gzclose( gz );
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
