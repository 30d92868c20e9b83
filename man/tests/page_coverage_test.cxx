// Every option that a program's parser accepts, and every environment variable it reads, appears
// in bold in its man page, so that code and page cannot drift apart. The names are taken from the
// parser sources themselves, the page from its scdoc source.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct NameSource
{
    const char * path;      // a file, or a folder whose sources (tests aside) are all read
    const char * pattern;   // group 1 is a name, or with `eachCharacter` a string of option letters
    const char * prefix = "";
    bool eachCharacter = false;
};

struct PageCase
{
    const char * page;
    std::vector<NameSource> sources;
};

void PrintTo( const PageCase & c, std::ostream * os ) { *os << c.page; }

std::string ReadText( const fs::path & path )
{
    std::ifstream in( path, std::ios::binary );
    return std::string( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
}

// A backslash takes the next character literally, in C string literals as in scdoc.
std::string Unescaped( const std::string & text )
{
    std::string out;
    for ( size_t i = 0; i < text.size(); ++i )
        out += text[i] == '\\' && i + 1 < text.size() ? text[++i] : text[i];
    return out;
}

std::vector<fs::path> SourceFiles( const fs::path & path )
{
    if ( !fs::is_directory( path ) )
        return { path };
    std::vector<fs::path> files;
    for ( const auto & entry : fs::recursive_directory_iterator( path ) )
    {
        const std::string relative = fs::relative( entry.path(), path ).generic_string();
        const std::string extension = entry.path().extension().string();
        if ( entry.is_regular_file() && ( extension == ".cxx" || extension == ".hxx" ) && relative.find( "tests/" ) == std::string::npos )
            files.push_back( entry.path() );
    }
    return files;
}

std::set<std::string> NamesFrom( const NameSource & source )
{
    std::set<std::string> names;
    const std::regex pattern( source.pattern );
    for ( const fs::path & file : SourceFiles( fs::path( SOURCE_DIR ) / source.path ) )
    {
        const std::string text = ReadText( file );
        for ( std::sregex_iterator it( text.begin(), text.end(), pattern ), end; it != end; ++it )
        {
            const std::string found = Unescaped( ( *it )[1].str() );
            if ( source.eachCharacter )
                for ( char c : found )
                    names.insert( source.prefix + std::string( 1, c ) );
            else
                names.insert( source.prefix + found );
        }
    }
    return names;
}

// Bold in scdoc is *...*; "-t" counts inside "*-tN*" but not inside "*-tl*".
bool ShownInBold( const std::string & page, const std::string & name )
{
    for ( size_t at = page.find( "*" + name ); at != std::string::npos; at = page.find( "*" + name, at + 1 ) )
    {
        const size_t after = at + 1 + name.size();
        if ( after < page.size() && !std::islower( static_cast<unsigned char>( page[after] ) ) && !std::isdigit( static_cast<unsigned char>( page[after] ) ) )
            return true;
    }
    return false;
}

class ManPage : public ::testing::TestWithParam<PageCase> {};

TEST_P( ManPage, NamesEveryOptionAndEnvironmentVariableOfItsProgram )
{
    const PageCase & c = GetParam();
    const std::string page = Unescaped( ReadText( fs::path( SOURCE_DIR ) / "man" / c.page ) );
    ASSERT_FALSE( page.empty() ) << c.page;
    for ( const NameSource & source : c.sources )
    {
        const std::set<std::string> names = NamesFrom( source );
        // A pattern that finds nothing means the parser changed shape: the test must follow it.
        EXPECT_FALSE( names.empty() ) << source.path << " has nothing matching " << source.pattern;
        for ( const std::string & name : names )
            EXPECT_TRUE( ShownInBold( page, name ) ) << c.page << " does not show " << name << " (from " << source.path << ")";
    }
}

NameSource EnvironmentIn( const char * folder ) { return { folder, R"re(getenv\( "([A-Z_]+)" \))re" }; }
NameSource LocaleIn( const char * folder ) { return { folder, R"re("(LC_ALL|LC_CTYPE|LANG)")re" }; }

INSTANTIATE_TEST_SUITE_P(
    Pages, ManPage,
    ::testing::Values(
        PageCase{ "vomek.1.scd",
                  { { "vomek/frontend/command_line.cxx", R"re(case '(.)':)re", "-" },
                    { "vomek/frontend/command_line.cxx", R"re('(.)' == letter)re", "-" },
                    { "vomek/frontend/command_line.cxx", R"re(strcmp\( arg, "(--[a-z]+)" \))re" },
                    EnvironmentIn( "vomek" ), LocaleIn( "vomek" ) } },
        PageCase{ "vyk.1.scd",
                  { { "vyk/cli/arguments.cxx", R"re(\{ "((?:[^"\\]|\\.)+)", \[\])re", "-" },
                    { "vyk/cli/arguments.cxx", R"re(StartsWith\( s, "([^"]+)" \))re", "-" },
                    { "vyk/cli/arguments.cxx", R"re(s == "([^"]+)")re", "-" },
                    { "vyk/cli/help.cxx", R"re(find\( args\.begin\(\), args\.end\(\), "(--[a-z]+)" \))re" },
                    { "vyk/port/posix_serial_port.cxx", R"re("(VYK_COM)")re" },
                    EnvironmentIn( "vyk" ), LocaleIn( "vyk" ) } },
        PageCase{ "vyk-config.1.scd",
                  { { "vyk/tools/vyk_config.cxx", R"re(a == "([^"]+)")re" },
                    { "vyk/tools/vyk_config.cxx", R"re(args\[0\] == "([^"]+)")re" } } },
        PageCase{ "paglon.1.scd",
                  { { "paglon/cli.hxx", R"re(EchoedSwitches = "([^"]+)")re", "-", true },
                    { "paglon/cli.cxx", R"re(parameter == "([^"]+)")re" },
                    { "paglon/cli.cxx", R"re(given\( "([^"]+)" \))re" },
                    EnvironmentIn( "paglon" ), LocaleIn( "paglon" ) } } ),
    []( const ::testing::TestParamInfo<PageCase> & p ) {
        std::string name = p.param.page;
        name = name.substr( 0, name.find( '.' ) );
        std::replace( name.begin(), name.end(), '-', '_' );
        return name;
    } );

} // namespace
