// Every hardware vector file must pass: the 8086's with this system's own rules applied where
// it deliberately differs from the recorded 8086, the 80286's (real mode) as recorded.

#include "tools/conformance/vector_runner.hxx"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

namespace
{
const std::string SharedConformance = std::string( SHARED_DATA_DIR ) + "/conformance/";

struct ModelFolder
{
    CpuModel model;
    const char * folder; // below SharedConformance
};
const ModelFolder Models[] = { { CpuModel::I8086, "8086" }, { CpuModel::I80286, "80286" } };

using VectorFile = std::tuple<ModelFolder, std::string>; // file name, or "absent"

std::vector<VectorFile> FilesOf( const ModelFolder & m )
{
    std::vector<VectorFile> files;
    std::string folder = SharedConformance + m.folder;
    if ( std::filesystem::is_directory( folder ) )
        for ( const std::string & path : conformance::VectorFiles( folder ) )
            files.emplace_back( m, std::filesystem::path( path ).filename().string() );
    if ( files.empty() )
        files.emplace_back( m, "absent" );
    return files;
}

class Conformance : public testing::TestWithParam<VectorFile>
{};

TEST_P( Conformance, FilePasses )
{
    const auto & [ m, file ] = GetParam();
    std::string folder = SharedConformance + m.folder;
    if ( "absent" == file )
        GTEST_SKIP() << "no test vectors in " << folder;
    conformance::FlagMasks masks;
    std::string error;
    ASSERT_TRUE( masks.Load( folder + "/metadata.json", error ) ) << error;
    conformance::FileReport report = conformance::RunFile( folder + "/" + file, masks, m.model );
    ASSERT_TRUE( report.error.empty() ) << report.error;
    EXPECT_GT( report.passed, 0u );
    for ( size_t i = 0; i < report.failures.size() && i < 10; i++ )
        ADD_FAILURE() << report.failures[ i ];
    EXPECT_EQ( 0u, report.failed );
    for ( const auto & [ rule, count ] : report.deviations )
        RecordProperty( rule, static_cast<int>( count ) );
}

std::string TestNameOf( const testing::TestParamInfo<VectorFile> & info )
{
    const std::string & file = std::get<1>( info.param );
    std::string name = file.substr( 0, file.find( ".json" ) );
    for ( char & c : name )
        if ( '.' == c )
            c = '_';
    return name;
}

// The 8086's keep the suite's first name, Vectors.
INSTANTIATE_TEST_SUITE_P( Vectors, Conformance, testing::ValuesIn( FilesOf( Models[ 0 ] ) ), TestNameOf );
INSTANTIATE_TEST_SUITE_P( Vectors80286, Conformance, testing::ValuesIn( FilesOf( Models[ 1 ] ) ), TestNameOf );
} // namespace
