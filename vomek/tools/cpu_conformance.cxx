// cpu-conformance [--cpu=8086|--cpu=80286] FILE-OR-FOLDER...: one line per failing test vector,
// then "N passed, M failed". The undefined-flag masks come from metadata.json next to the vector
// files. The processor is the 8086 unless --cpu names the 80286 (its real-mode vectors).

#include "tools/conformance/vector_runner.hxx"

#include <cstdio>
#include <cstring>
#include <filesystem>

int main( int argc, char * argv[] )
{
    CpuModel model = CpuModel::I8086;
    int first = 1;
    if ( first < argc && 0 == std::strncmp( argv[ first ], "--cpu=", 6 ) )
    {
        const char * name = argv[ first++ ] + 6;
        if ( 0 == std::strcmp( name, "80286" ) )
            model = CpuModel::I80286;
        else if ( 0 != std::strcmp( name, "8086" ) )
            first = argc + 1; // not a processor this tool knows: the usage line
    }
    if ( first >= argc )
    {
        std::fprintf( stderr, "usage: cpu-conformance [--cpu=8086|--cpu=80286] FILE-OR-FOLDER...\n" );
        return 2;
    }
    size_t passed = 0, failed = 0;
    bool read_error = false;
    for ( int a = first; a < argc; a++ )
    {
        for ( const std::string & file : conformance::VectorFiles( argv[ a ] ) )
        {
            std::filesystem::path metadata = std::filesystem::path( file ).parent_path() / "metadata.json";
            conformance::FlagMasks masks;
            std::string error;
            if ( !masks.Load( metadata.string(), error ) )
            {
                std::fprintf( stderr, "cpu-conformance: %s\n", error.c_str() );
                return 2;
            }
            conformance::FileReport report = conformance::RunFile( file, masks, model );
            if ( !report.error.empty() )
            {
                std::fprintf( stderr, "cpu-conformance: %s\n", report.error.c_str() );
                read_error = true;
                continue;
            }
            for ( const std::string & line : report.failures )
                std::printf( "%s\n", line.c_str() );
            for ( const auto & [ rule, count ] : report.deviations )
                std::printf( "%s: %zu tests follow the emulator's rule: %s\n",
                             std::filesystem::path( file ).filename().string().c_str(), count, rule.c_str() );
            passed += report.passed;
            failed += report.failed;
        }
    }
    std::printf( "%zu passed, %zu failed\n", passed, failed );
    return ( 0 == failed && !read_error ) ? 0 : 1;
}
