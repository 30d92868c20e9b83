// Every option that a program's parser accepts, and every environment variable it reads, appears
// in bold in its man page, so that code and page cannot drift apart. The names are taken from the
// parser sources themselves, the page from its scdoc source.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct NameSource
{
    const char * path;    // a file, or a folder whose sources (tests aside) are all read
    const char * pattern; // "@" stands for a name, or with `eachCharacter` for a string of option letters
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
        out += text[ i ] == '\\' && i + 1 < text.size() ? text[ ++i ] : text[ i ];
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
        if ( entry.is_regular_file() && ( extension == ".cxx" || extension == ".hxx" ) &&
             relative.find( "tests/" ) == std::string::npos )
            files.push_back( entry.path() );
    }
    return files;
}

// The texts that stand where the pattern has "@", on one line.
std::vector<std::string> Matches( const std::string & text, const std::string & pattern )
{
    const size_t at = pattern.find( '@' );
    const std::string before = pattern.substr( 0, at );
    const std::string after = pattern.substr( at + 1 );
    std::vector<std::string> found;
    for ( size_t start = text.find( before ); start != std::string::npos; start = text.find( before, start + 1 ) )
    {
        const size_t from = start + before.size();
        const size_t to = text.find( after, from );
        if ( to != std::string::npos && to > from && text.substr( from, to - from ).find( '\n' ) == std::string::npos )
            found.push_back( text.substr( from, to - from ) );
    }
    return found;
}

std::set<std::string> NamesFrom( const NameSource & source )
{
    std::set<std::string> names;
    for ( const fs::path & file : SourceFiles( fs::path( SOURCE_DIR ) / source.path ) )
    {
        for ( const std::string & match : Matches( ReadText( file ), source.pattern ) )
        {
            const std::string found = Unescaped( match );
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
        if ( after < page.size() && !std::islower( static_cast<unsigned char>( page[ after ] ) ) &&
             !std::isdigit( static_cast<unsigned char>( page[ after ] ) ) )
            return true;
    }
    return false;
}

class ManPage : public ::testing::TestWithParam<PageCase>
{};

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

NameSource EnvironmentIn( const char * folder ) { return { folder, "getenv( \"@\" )" }; }

INSTANTIATE_TEST_SUITE_P( Pages, ManPage,
                          ::testing::Values( PageCase { "vomek.1.scd",
                                                        { { "vomek/frontend/command_line.cxx", "case '@':", "-" },
                                                          { "vomek/frontend/command_line.cxx", "'@' == letter", "-" },
                                                          { "vomek/frontend/command_line.cxx", "strcmp( arg, \"@\" )" },
                                                          { "vomek/frontend/command_line.cxx", "LongOptionValue( arg, \"@\" )" },
                                                          EnvironmentIn( "vomek" ) } },
                                             PageCase { "vyk.1.scd",
                                                        { { "vyk/cli/arguments.cxx", "{ \"@\", []", "-" },
                                                          { "vyk/cli/arguments.cxx", "StartsWith( s, \"@\" )", "-" },
                                                          { "vyk/cli/arguments.cxx", " s == \"@\"", "-" },
                                                          { "vyk/cli/help.cxx", "args.end(), \"@\" )" },
                                                          { "vyk/port/serial_port.cxx", "\"@\" + std::to_string" },
                                                          EnvironmentIn( "vyk" ) } },
                                             PageCase { "vyk-config.1.scd",
                                                        { { "vyk/tools/vyk_config.cxx", "a == \"@\"" },
                                                          { "vyk/tools/vyk_config.cxx", "args[0] == \"@\"" } } },
                                             PageCase { "paglon.1.scd",
                                                        { { "paglon/cli.hxx", "EchoedSwitches = \"@\"", "-", true },
                                                          { "paglon/cli.cxx", "parameter == \"@\"" },
                                                          { "paglon/cli.cxx", "given( \"@\" )" },
                                                          EnvironmentIn( "paglon" ) } } ),
                          []( const ::testing::TestParamInfo<PageCase> & p ) {
                              std::string name = p.param.page;
                              name = name.substr( 0, name.find( '.' ) );
                              std::replace( name.begin(), name.end(), '-', '_' );
                              return name;
                          } );

} // namespace
