// Runs paglon on every folder in cases/ and compares what it prints and writes with the
// expected files; a mismatch shows the differing lines.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "cli.hxx"
#include "cp437.hxx"
#include "run_program.hxx"

namespace fs = std::filesystem;

namespace {

// The system the banner names: the cases were written on Linux.
std::string systemName() { return HostIsWindows() ? "Windows" : "Linux"; }

std::string onThisHost( std::string text )
{
    const std::string written = "Textformatierer f\xC3\xBCr Linux";
    const std::string shown = "Textformatierer f\xC3\xBCr " + systemName();
    for( std::size_t at = 0; ( at = text.find( written, at ) ) != std::string::npos; at += shown.size() )
        text.replace( at, written.size(), shown );
    return text;
}

std::vector<std::string> splitLines( const std::string & text )
{
    std::vector<std::string> lines;
    std::istringstream stream( text );
    std::string line;
    while( std::getline( stream, line ) ) lines.push_back( line );
    return lines;
}

std::set<std::string> listed( const fs::path & file )
{
    std::set<std::string> names;
    if( !fs::exists( file ) ) return names;
    for( const std::string & line : splitLines( ReadFile( file.string() ) ) ) {
        if( !line.empty() ) names.insert( line );
    }
    return names;
}

// Readable case text to paglon's bytes: code page 437, and CR LF line ends unless `keepLf`.
std::string toProgramBytes( const std::string & readable, bool keepLf )
{
    const paglon::Utf8Decoding decoded = paglon::utf8ToCp437( readable );
    EXPECT_TRUE( decoded.ok ) << "case file is not code page 437 text";
    if( keepLf ) return decoded.cp437;
    std::string bytes;
    for( const char c : decoded.cp437 ) {
        if( c == '\n' ) bytes += '\r';
        bytes += c;
    }
    return bytes;
}

std::string visible( const std::string & line )
{
    std::string shown;
    for( const char c : line ) {
        const auto b = static_cast<unsigned char>( c );
        if( b == '\r' )
            shown += "\\r";
        else if( b == '\f' )
            shown += "\\f";
        else if( b < 0x20 || b >= 0x80 ) {
            char hex[8];
            std::snprintf( hex, sizeof hex, "\\x%02X", b );
            shown += hex;
        } else
            shown += c;
    }
    return shown;
}

// A line-by-line difference, "-" for expected and "+" for actual, with a little context.
std::string difference( const std::string & expected, const std::string & actual )
{
    const std::vector<std::string> want = splitLines( expected );
    const std::vector<std::string> got = splitLines( actual );
    std::ostringstream out;
    int shown = 0;
    for( size_t i = 0; i < std::max( want.size(), got.size() ) && shown < 12; ++i ) {
        const std::string * w = i < want.size() ? &want[i] : nullptr;
        const std::string * g = i < got.size() ? &got[i] : nullptr;
        if( w && g && *w == *g ) continue;
        out << "line " << i + 1 << ":\n";
        if( w ) out << "  - " << visible( *w ) << "\n";
        if( g ) out << "  + " << visible( *g ) << "\n";
        ++shown;
    }
    if( shown == 0 ) out << "(the files differ only in their last line end)\n";
    return out.str();
}

std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    for( const auto & entry : fs::directory_iterator( PAGLON_CASES_DIR ) ) {
        if( entry.is_directory() ) names.push_back( entry.path().filename().string() );
    }
    std::sort( names.begin(), names.end() );
    return names;
}

class PaglonCase : public testing::TestWithParam<std::string>
{};

TEST_P( PaglonCase, GivesTheExpectedOutput )
{
    const fs::path folder = fs::path( PAGLON_CASES_DIR ) / GetParam();
    const std::set<std::string> raw = listed( folder / "raw" );
    const std::set<std::string> control = { "args", "stdin",           "shell",        "absent",
                                            "raw",  "expected.stdout", "expected.exit" };
    const auto caseFile = [&]( const std::string & name ) {
        const std::string text = ReadFile( ( folder / name ).string() );
        return raw.count( name ) ? text : toProgramBytes( text, false );
    };

    // A shell case sets a POSIX limit (ulimit) that Windows has no counterpart for.
    if( HostIsWindows() && fs::exists( folder / "shell" ) ) GTEST_SKIP() << "needs a POSIX shell";

    TempDir work;
    for( const auto & entry : fs::directory_iterator( folder ) ) {
        const std::string name = entry.path().filename().string();
        if( control.count( name ) || name.rfind( "expected.", 0 ) == 0 ) continue;
        WriteFile( work.file( name ), caseFile( name ) );
    }

    ProgramRun run;
    const std::vector<std::string> parameters = splitLines( ReadFile( ( folder / "args" ).string() ) );
    if( fs::exists( folder / "shell" ) ) {
        run.args = { "/bin/sh", "-c", ReadFile( ( folder / "shell" ).string() ) + "\nexec \"$0\" \"$@\"", PAGLON_BINARY };
    } else {
        run.args = { PAGLON_BINARY };
    }
    run.args.insert( run.args.end(), parameters.begin(), parameters.end() );
    if( fs::exists( folder / "stdin" ) ) run.input = ReadFile( ( folder / "stdin" ).string() );
    run.workingDir = work.path();
    run.env = { "LC_ALL=C" };
    const ProgramResult result = RunProgram( run );

    int expectedExit = 0;
    if( fs::exists( folder / "expected.exit" ) )
        expectedExit = std::stoi( ReadFile( ( folder / "expected.exit" ).string() ) );
    EXPECT_EQ( result.exitCode, expectedExit ) << result.out;

    if( fs::exists( folder / "expected.stdout" ) ) {
        const std::string text = onThisHost( ReadFile( ( folder / "expected.stdout" ).string() ) );
        const std::string expected = raw.count( "expected.stdout" ) ? text : toProgramBytes( text, true );
        EXPECT_TRUE( result.out == expected ) << "standard output differs:\n" << difference( expected, result.out );
    }
    for( const auto & entry : fs::directory_iterator( folder ) ) {
        const std::string name = entry.path().filename().string();
        if( name.rfind( "expected.", 0 ) != 0 || control.count( name ) ) continue;
        const std::string produced = name.substr( 9 );
        ASSERT_TRUE( FileExists( work.file( produced ) ) ) << produced << " was not written";
        const std::string expected = caseFile( name );
        const std::string actual = ReadFile( work.file( produced ) );
        EXPECT_TRUE( actual == expected ) << produced << " differs:\n" << difference( expected, actual );
    }
    for( const std::string & name : listed( folder / "absent" ) ) {
        EXPECT_FALSE( FileExists( work.file( name ) ) ) << name << " should not exist";
    }
    // No temporary output file may survive a run, whatever its end.
    for( const auto & entry : fs::directory_iterator( work.path() ) ) {
        EXPECT_EQ( entry.path().filename().string().find( ".paglon-" ), std::string::npos ) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P( Cases, PaglonCase, testing::ValuesIn( caseNames() ),
                          []( const testing::TestParamInfo<std::string> & param ) {
                              std::string name = param.param;
                              std::replace( name.begin(), name.end(), '-', '_' );
                              return name;
                          } );

}

namespace {

struct LocaleCase
{
    const char * lcAll;
    const char * lcCtype;
    const char * lang;
    const char * switches;
    const char * banner;   // how "für" must appear
};

#ifndef _WIN32
// Messages follow the locale, in a pipe as on a terminal (the first of LC_ALL, LC_CTYPE and LANG
// that is set decides); -u changes only the files.
TEST( Console, MessagesFollowTheLocale )
{
    const LocaleCase cases[] = {
        { "C.UTF-8", "", "", "", "f\xC3\xBCr Linux" },
        { "", "", "de_DE.UTF-8", "", "f\xC3\xBCr Linux" },
        { "", "en_US.utf8", "C", "", "f\xC3\xBCr Linux" },
        { "C", "", "de_DE.UTF-8", "", "f\x81r Linux" },
        { "", "", "", "", "f\x81r Linux" },
        { "POSIX", "", "", "-u", "f\x81r Linux" },
        { "de_DE.UTF-8", "", "", "-u", "f\xC3\xBCr Linux" },
    };
    for( const LocaleCase & c : cases ) {
        ProgramRun run;
        run.args = { PAGLON_BINARY, "?", c.switches };
        run.env = { std::string( "LC_ALL=" ) + c.lcAll, std::string( "LC_CTYPE=" ) + c.lcCtype,
                    std::string( "LANG=" ) + c.lang };
        const ProgramResult result = RunProgram( run );
        const std::string banner = result.out.substr( 0, result.out.find( '\n' ) );
        EXPECT_NE( banner.find( c.banner ), std::string::npos )
            << "LC_ALL=" << c.lcAll << " LC_CTYPE=" << c.lcCtype << " LANG=" << c.lang << " " << c.switches << ": "
            << banner;
    }
}
#else
// Without a console (as the tests start it) paglon writes messages in the OEM code page,
// whatever the locale variables say; -u changes only the files.
TEST( Console, MessagesWithoutAConsoleAreInTheOemCodePage )
{
    char oem[32] = {};
    WideCharToMultiByte( GetOEMCP(), 0, L"f\u00fcr Windows", -1, oem, sizeof oem, nullptr, nullptr );
    for( const char * switches : { "", "-u" } ) {
        ProgramRun run;
        run.args = { PAGLON_BINARY, "?", switches };
        run.env = { "LC_ALL=de_DE.UTF-8" };
        const ProgramResult result = RunProgram( run );
        const std::string banner = result.out.substr( 0, result.out.find( '\n' ) );
        EXPECT_NE( banner.find( oem ), std::string::npos )
            << "code page " << GetOEMCP() << " " << switches << ": " << banner;
    }
}

struct CodePageCase
{
    const char * codePage;
    const char * where;    // "console": written on it; "pipe": redirected from it
    const char * banner;   // how "f\u00fcr Windows" must appear
    const char * prompt;   // how the prompt's arrow must appear, if the code page has it
};

// On a console paglon writes UTF-16, so every code page shows every character; redirected, its
// messages are in the console's output code page, as cmd.exe shows a redirected command's.
TEST( Console, MessagesFollowTheConsoleCodePage )
{
    const char * const utf8Prompt = "(\xE2\x97\x84\xE2\x94\x80\xE2\x94\x98 Hilfe)";
    const CodePageCase cases[] = {
        { "437", "console", "f\xC3\xBCr Windows", utf8Prompt },
        { "850", "console", "f\xC3\xBCr Windows", utf8Prompt },
        { "1252", "console", "f\xC3\xBCr Windows", utf8Prompt },
        { "65001", "console", "f\xC3\xBCr Windows", utf8Prompt },
        { "437", "pipe", "f\x81r Windows", "(\x11\xC4\xD9 Hilfe)" },
        { "850", "pipe", "f\x81r Windows", "\xC4\xD9 Hilfe)" },
        { "1252", "pipe", "f\xFCr Windows", nullptr },
        { "65001", "pipe", "f\xC3\xBCr Windows", utf8Prompt },
    };
    for( const CodePageCase & c : cases ) {
        ProgramRun run;
        // No input file: paglon asks for one, and the empty answer shows the help.
        run.args = { CONSOLE_RUN, c.codePage, c.where, PAGLON_BINARY };
        run.input = "\r\n";
        const ProgramResult result = RunProgram( run );
        const std::string context = std::string( "code page " ) + c.codePage + " " + c.where + ":\n" + result.out
                                    + result.err;
        ASSERT_NE( result.exitCode, 125 ) << context;
        EXPECT_EQ( result.exitCode, 0 ) << context;
        EXPECT_NE( result.out.find( c.banner ), std::string::npos ) << context;
        if( c.prompt != nullptr ) {
            EXPECT_NE( result.out.find( c.prompt ), std::string::npos ) << context;
        }
        EXPECT_NE( result.out.find( "Beisp.:  Paglon" ), std::string::npos ) << context;
    }
}
#endif

}

namespace {

struct LongOptionCase
{
    std::vector<std::string> parameters;
    std::string shown;   // all of standard output
};

std::string helpLines()
{
    std::string text;
    for( const std::string & line : paglon::helpText() ) text += line + "\n";
    return text;
}

// GNU style: only the answer, on standard output, with exit code 0, wherever the option stands.
TEST( LongOptions, AnswerOnStandardOutputWithExitCodeZero )
{
    const LongOptionCase cases[] = {
        { { "--help" }, helpLines() },
        { { "in.txt", "out.txt", "71", "3", "-p", "--help" }, helpLines() },
        { { "--version" }, "paglon " PACKAGE_VERSION "\nPaglon 1.0 - Textformatierer f\x81r " + systemName() + "\n" },
        { { "--version", "--help" }, helpLines() },
    };
    for( const LongOptionCase & c : cases ) {
        TempDir work;
        ProgramRun run;
        run.args = { PAGLON_BINARY };
        run.args.insert( run.args.end(), c.parameters.begin(), c.parameters.end() );
        run.workingDir = work.path();
        run.env = { "LC_ALL=C" };
        const ProgramResult result = RunProgram( run );
        EXPECT_EQ( result.exitCode, 0 ) << c.parameters.back();
        EXPECT_TRUE( result.out == c.shown ) << difference( c.shown, result.out );
        EXPECT_TRUE( fs::is_empty( work.path() ) ) << c.parameters.back();
    }
}

}

namespace {

fs::path utf8Path( const std::string & name )
{
    return fs::path( std::u8string( reinterpret_cast<const char8_t *>( name.data() ), name.size() ) );
}

// Names beyond ASCII reach the file system unchanged: UTF-8 on Linux, UTF-16 on Windows.
TEST( HostNames, NonAsciiNamesAreKept )
{
    TempDir work;
    const fs::path folder = utf8Path( work.path() );
    {
        std::ofstream input( folder
                                 / utf8Path( "\xC3\x9C"
                                             "bung \xC3\xA4.txt" ),
                             std::ios::binary );
        input << "Ein kurzer Absatz, der umbrochen wird.\r\n";
    }
    ProgramRun run;
    run.args = { PAGLON_BINARY,
                 "\xC3\x9C"
                 "bung \xC3\xA4.txt",
                 "Ergebnis \xC3\xB6.txt", "30", "4" };
    run.workingDir = work.path();
    run.env = { "LC_ALL=C" };
    const ProgramResult result = RunProgram( run );
    EXPECT_EQ( result.exitCode, 0 ) << result.out;
    EXPECT_TRUE( fs::exists( folder / utf8Path( "Ergebnis \xC3\xB6.txt" ) ) ) << result.out;
}

}
