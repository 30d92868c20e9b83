// The built-in routines' byte tables are generated from routines/asm/*.asm at build time;
// this assembles the sources afresh and compares, so a table can't silently go stale.

#include "machine_test_state.hxx"

#include "routines/builtin_routines.hxx"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Goes up from this source file's folder to the project folder. A relative __FILE__ is resolved
// against the working directory; if that leads nowhere, the test is skipped.
const fs::path RoutineSources = fs::path( __FILE__ ).parent_path() / ".." / ".." / "routines" / "asm";

// Returns an empty vector when nasm fails, which then differs from the built-in table and fails
// the comparison. The slash after the -I folder matters because nasm may join it to the file name
// as it stands.
std::vector<uint8_t> Assemble( const std::string & name, const fs::path & outDir )
{
    fs::path out = outDir / ( name + ".bin" );
    std::string command = "nasm -f bin -I" + RoutineSources.string() + "/ -o " + out.string() + " " +
        ( RoutineSources / ( name + ".asm" ) ).string();
    if ( 0 != std::system( command.c_str() ) )
        return {};
    std::ifstream in( out, std::ios::binary );
    return { std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() };
}
} // namespace

TEST( BuiltinRoutines, TablesAreTheAssembledSource )
{
    // Without the assembler or the sources there is nothing to compare, so the test is skipped,
    // not failed.
    if ( 0 != std::system( "nasm -v > /dev/null 2>&1" ) || !fs::exists( RoutineSources ) )
        GTEST_SKIP() << "nasm or the routine sources are not available";
    fs::path outDir = fs::temp_directory_path() / UniqueTempName( "vomek_routines" );
    fs::create_directories( outDir );
    struct Routine
    {
        const char * name;
        const uint8_t * code;
        size_t size;
    };
    // Each name is the stem of an .asm file.
    const Routine routines[] = {
        { "int21_3f", int21_3f_code, sizeof int21_3f_code }, { "int21_a", int21_a_code, sizeof int21_a_code },
        { "int21_1", int21_1_code, sizeof int21_1_code },    { "int21_8", int21_8_code, sizeof int21_8_code },
        { "int16_0", int16_0_code, sizeof int16_0_code },    { "console_break", console_break_code, sizeof console_break_code },
    };
    // EXPECT goes on after a mismatch, so the remaining routines are still compared and the
    // scratch folder is removed.
    for ( const Routine & r : routines )
        EXPECT_EQ( Assemble( r.name, outDir ), std::vector<uint8_t>( r.code, r.code + r.size ) ) << r.name;
    fs::remove_all( outDir );
}
