// Every hardware vector file must pass, with this system's own rules applied where it
// deliberately differs from the recorded 8086.

#include "tools/conformance/vector_runner.hxx"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
const std::string VectorFolder = std::string( SHARED_DATA_DIR ) + "/conformance/8086";

std::vector<std::string> FileNames()
{
    std::vector<std::string> names;
    if ( std::filesystem::is_directory( VectorFolder ) )
        for ( const std::string & path : conformance::VectorFiles( VectorFolder ) )
            names.push_back( std::filesystem::path( path ).filename().string() );
    if ( names.empty() )
        names.push_back( "absent" );
    return names;
}

class Conformance : public testing::TestWithParam<std::string>
{};

TEST_P( Conformance, FilePasses )
{
    if ( "absent" == GetParam() )
        GTEST_SKIP() << "no test vectors in " << VectorFolder;
    conformance::FlagMasks masks;
    std::string error;
    ASSERT_TRUE( masks.Load( VectorFolder + "/metadata.json", error ) ) << error;
    conformance::FileReport report = conformance::RunFile( VectorFolder + "/" + GetParam(), masks );
    ASSERT_TRUE( report.error.empty() ) << report.error;
    EXPECT_GT( report.passed, 0u );
    for ( size_t i = 0; i < report.failures.size() && i < 10; i++ )
        ADD_FAILURE() << report.failures[ i ];
    EXPECT_EQ( 0u, report.failed );
    for ( const auto & [ rule, count ] : report.deviations )
        RecordProperty( rule, static_cast<int>( count ) );
}

std::string TestNameOf( const testing::TestParamInfo<std::string> & info )
{
    std::string name = info.param.substr( 0, info.param.find( ".json" ) );
    for ( char & c : name )
        if ( '.' == c )
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P( Vectors, Conformance, testing::ValuesIn( FileNames() ), TestNameOf );
} // namespace
