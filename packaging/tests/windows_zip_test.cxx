// The Windows zip as a user gets it: made from the Windows tree's programs by the script behind
// make windows-package, unpacked, and looked at: the files it holds, the programs 64-bit Windows
// ones, the licence, readme and manual pages as text for Notepad, and under Wine every program
// answering --version from the unpacked folder.

#include "run_program.hxx"
#include "tmux_server.hxx"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const std::vector<std::string> Programs = { "vomek", "vyk", "vyk-config", "paglon" };
const std::string Top = "vomek-vyk-paglon-" PACKAGE_VERSION "-win64";

std::string WithCrLf( const std::string & text )
{
    std::string converted;
    for ( const char c : text )
    {
        if ( c == '\n' )
            converted += '\r';
        converted += c;
    }
    return converted;
}

bool EveryLineEndsInCrLf( const std::string & text )
{
    for ( size_t at = text.find( '\n' ); at != std::string::npos; at = text.find( '\n', at + 1 ) )
        if ( at == 0 || text[ at - 1 ] != '\r' )
            return false;
    return !text.empty() && text.back() == '\n';
}

// Why the zip cannot be made here, or "" when it can.
std::string MissingInput()
{
    for ( const std::string & program : Programs )
    {
        const std::string path = WINDOWS_PROGRAM_DIR "/" + program + ".exe";
        if ( !FileExists( path ) )
            return "the Windows programs are not built (make windows): " + path + " is absent";
    }
    if ( std::string( GROFF ).empty() )
        return "groff is not installed (Debian: apt-get install groff-base)";
    return "";
}

// The zip made in `work`, unpacked in `unpacked`; the folder it holds, or "" on failure.
std::string MakeAndUnpack( const TempDir & work, const TempDir & unpacked )
{
    const std::string zip = work.file( Top + ".zip" );
    const ProgramResult made = RunProgram(
        { { CMAKE_PROGRAM, "-DPROGRAM_DIR=" WINDOWS_PROGRAM_DIR, "-DSOURCE_DIR=" SOURCE_DIR, "-DMAN_DIR=" MAN_DIR,
            "-DGROFF=" GROFF, "-DVERSION=" PACKAGE_VERSION, "-DWORK_DIR=" + work.path(), "-DZIP=" + zip, "-P", ZIP_SCRIPT } } );
    EXPECT_EQ( made.exitCode, 0 ) << made.out << made.err;
    if ( !FileExists( zip ) )
        return "";
    ProgramRun unpack { { CMAKE_PROGRAM, "-E", "tar", "xf", zip } };
    unpack.workingDir = unpacked.path();
    const ProgramResult result = RunProgram( unpack );
    EXPECT_EQ( result.exitCode, 0 ) << result.out << result.err;
    return unpacked.file( Top );
}

std::set<std::string> FilesBelow( const std::string & folder )
{
    std::set<std::string> names;
    for ( const auto & entry : fs::recursive_directory_iterator( folder ) )
        if ( entry.is_regular_file() )
            names.insert( fs::relative( entry.path(), folder ).generic_string() );
    return names;
}

uint32_t LittleEndian( const std::string & bytes, size_t at, size_t width )
{
    uint32_t value = 0;
    for ( size_t i = 0; i < width && at + i < bytes.size(); ++i )
        value |= uint32_t( uint8_t( bytes[ at + i ] ) ) << ( 8 * i );
    return value;
}

// An MZ stub leading to a PE header for x86-64 whose optional header is the PE32+ one.
bool IsPe32PlusX8664( const std::string & image )
{
    if ( image.compare( 0, 2, "MZ" ) != 0 )
        return false;
    const size_t pe = LittleEndian( image, 0x3C, 4 );
    return image.compare( pe, 4, std::string( "PE\0\0", 4 ) ) == 0 && LittleEndian( image, pe + 4, 2 ) == 0x8664 &&
        LittleEndian( image, pe + 24, 2 ) == 0x20B;
}

TEST( WindowsZip, HoldsTheProgramsReadmeLicenceAndManualPagesAsText )
{
    const std::string missing = MissingInput();
    if ( !missing.empty() )
        GTEST_SKIP() << missing;
    TempDir work, unpacked;
    const std::string folder = MakeAndUnpack( work, unpacked );
    ASSERT_FALSE( folder.empty() );

    // One folder, so that unpacking puts nothing loose beside what is there.
    std::set<std::string> expected = { Top + "/README.txt", Top + "/LICENSE.txt" };
    for ( const std::string & program : Programs )
        expected.insert( { Top + "/" + program + ".exe", Top + "/doc/" + program + ".txt" } );
    EXPECT_EQ( FilesBelow( unpacked.path() ), expected );

    for ( const std::string & program : Programs )
        EXPECT_TRUE( IsPe32PlusX8664( ReadFile( folder + "/" + program + ".exe" ) ) ) << program << ".exe";

    const std::string licence = ReadFile( folder + "/LICENSE.txt" );
    EXPECT_EQ( licence, WithCrLf( ReadFile( SOURCE_DIR "/LICENSE" ) ) );
    EXPECT_EQ( licence.rfind( "MIT License\r\n", 0 ), 0u ) << licence;
    EXPECT_NE( licence.find( "Permission is hereby granted, free of charge" ), std::string::npos ) << licence;
    EXPECT_EQ( ReadFile( folder + "/README.txt" ), WithCrLf( ReadFile( SOURCE_DIR "/README.md" ) ) );

    // Plain text as man shows it: no bold or underlining by overstriking, no escape sequences,
    // every line ending in CR LF.
    for ( const std::string & program : Programs )
    {
        const std::string page = ReadFile( folder + "/doc/" + program + ".txt" );
        EXPECT_EQ( page.rfind( program + "(1)", 0 ), 0u ) << program << page.substr( 0, 200 );
        EXPECT_NE( page.find( "\r\nNAME\r\n       " + program ), std::string::npos ) << program << page.substr( 0, 200 );
        EXPECT_EQ( page.find_first_of( "\b\x1B" ), std::string::npos ) << program;
        EXPECT_TRUE( EveryLineEndsInCrLf( page ) ) << program;
    }
}

// Nothing to install: each program runs from where the zip was unpacked.
TEST( WindowsZip, EveryUnpackedProgramRunsVersionUnderWine )
{
    const std::string missing = MissingInput();
    if ( !missing.empty() )
        GTEST_SKIP() << missing;
    if ( FindOnPath( "wine" ).empty() )
        GTEST_SKIP() << "wine is not installed";
    TempDir work, unpacked;
    const std::string folder = MakeAndUnpack( work, unpacked );
    ASSERT_FALSE( folder.empty() );
    for ( const std::string & program : Programs )
    {
        ProgramRun run { { WINE_RUN, folder + "/" + program + ".exe", "--version" } };
        run.workingDir = folder;
        // The first Wine start in a fresh tree makes the prefix.
        run.timeoutSeconds = 240;
        const ProgramResult result = RunProgram( run );
        EXPECT_EQ( result.exitCode, 0 ) << program << ": " << result.out << result.err;
        EXPECT_EQ( result.out.rfind( program + " " PACKAGE_VERSION, 0 ), 0u ) << program << ": " << result.out;
    }
}

} // namespace
