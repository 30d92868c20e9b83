// vyk-config: shows and changes the language and the screen colours stored in the program
// file of vyk, behind the marker "*vykconfig*". Changes are written to a copy; the program
// file named on the command line is never modified.

#include "port/host_file.hxx"
#include "port/host_process.hxx"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view Marker = "*vykconfig*";
constexpr std::size_t LanguageOffset = 1; // after the marker
constexpr std::size_t ColoursOffset = 2;
constexpr int ColourCount = 9;
constexpr int UsageError = 2;

const char * const ColourNames[ColourCount] = {
    "status window text and values",
    "title line",
    "field labels",
    "progress bars",
    "part of the file bar sent again",
    "chat window",
    "chat time message",
    "chat text",
    "warnings",
};

void Usage( std::FILE * stream )
{
    std::fputs( "usage: vyk-config PROGRAM\n"
                "       vyk-config PROGRAM -o COPY [--english|--german] [--colour N=HH]...\n"
                "Shows the language and the nine screen colours of a vyk program file, or writes a\n"
                "copy of it with the given changes (N is 1 to 9, HH a hexadecimal attribute).\n",
                stream );
}

bool ReadAll( const std::string & path, std::vector<char> & bytes )
{
    std::ifstream in( vyk::HostPath( path ), std::ios::binary );
    if ( !in )
        return false;
    bytes.assign( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
    return true;
}

// Offset of the first byte after the marker, or npos when the file has no complete block.
std::size_t FindBlock( const std::vector<char> & bytes )
{
    const std::string_view all( bytes.data(), bytes.size() );
    const std::size_t at = all.find( Marker );
    if ( at == std::string_view::npos || at + Marker.size() + ColoursOffset + ColourCount > bytes.size() )
        return std::string_view::npos;
    return at + Marker.size();
}

void Show( const std::vector<char> & bytes, std::size_t block )
{
    const auto byteAt = [&]( std::size_t offset ) {
        return static_cast<unsigned>( static_cast<unsigned char>( bytes[block + offset] ) );
    };
    std::printf( "language: %s\n", byteAt( LanguageOffset ) != 0 ? "english" : "german" );
    for ( int i = 0; i < ColourCount; ++i )
        std::printf( "colour %d: %02X  %s\n", i + 1, byteAt( ColoursOffset + static_cast<std::size_t>( i ) ), ColourNames[i] );
}

bool ParseColour( std::string_view text, int & number, unsigned & value )
{
    const std::size_t eq = text.find( '=' );
    if ( eq != 1 || text[0] < '1' || text[0] > '9' || text.size() < 3 || text.size() > 4 )
        return false;
    number = text[0] - '0';
    value = 0;
    for ( char c : text.substr( 2 ) )
    {
        const int d = c >= '0' && c <= '9' ? c - '0'
            : c >= 'a' && c <= 'f'         ? c - 'a' + 10
            : c >= 'A' && c <= 'F'         ? c - 'A' + 10
                                           : -1;
        if ( d < 0 )
            return false;
        value = value * 16 + static_cast<unsigned>( d );
    }
    return true;
}

} // namespace

int main( int argc, char ** argv )
{
    const std::vector<std::string> args = vyk::HostArguments( argc, argv );
    if ( args.empty() )
    {
        Usage( stderr );
        return UsageError;
    }
    if ( args[0] == "-h" || args[0] == "--help" )
    {
        Usage( stdout );
        return 0;
    }
    if ( args[0] == "--version" )
    {
        std::puts( "vyk-config " PACKAGE_VERSION );
        return 0;
    }
    const std::string program = args[0];
    std::vector<char> bytes;
    if ( !ReadAll( program, bytes ) )
    {
        std::fprintf( stderr, "vyk-config: cannot read %s\n", program.c_str() );
        return 1;
    }
    const std::size_t block = FindBlock( bytes );
    if ( block == std::string_view::npos )
    {
        std::fprintf( stderr, "vyk-config: %s holds no vyk configuration block\n", program.c_str() );
        return 1;
    }
    if ( args.size() == 1 )
    {
        Show( bytes, block );
        return 0;
    }

    std::string copy;
    for ( std::size_t i = 1; i < args.size(); ++i )
    {
        const std::string & a = args[i];
        if ( a == "-o" && i + 1 < args.size() )
            copy = args[++i];
        else if ( a == "--english" || a == "--german" )
            bytes[block + LanguageOffset] = a == "--english" ? 1 : 0;
        else if ( a == "--colour" && i + 1 < args.size() )
        {
            int number = 0;
            unsigned value = 0;
            if ( !ParseColour( args[++i], number, value ) || value > 0xFF )
            {
                std::fprintf( stderr, "vyk-config: bad colour '%s' (expected N=HH, N 1 to 9)\n", args[i].c_str() );
                return UsageError;
            }
            bytes[block + ColoursOffset + static_cast<std::size_t>( number - 1 )] = static_cast<char>( value );
        }
        else
        {
            Usage( stderr );
            return UsageError;
        }
    }
    if ( copy.empty() )
    {
        std::fputs( "vyk-config: changes go to a copy: name it with -o COPY\n", stderr );
        return UsageError;
    }
    std::error_code ec;
    const fs::path copyPath = vyk::HostPath( copy );
    const fs::path programPath = vyk::HostPath( program );
    if ( fs::exists( copyPath, ec ) && fs::equivalent( copyPath, programPath, ec ) )
    {
        std::fputs( "vyk-config: the copy must not be the program file itself\n", stderr );
        return UsageError;
    }
    {
        std::ofstream out( copyPath, std::ios::binary | std::ios::trunc );
        if ( !out.write( bytes.data(), static_cast<std::streamsize>( bytes.size() ) ) )
        {
            std::fprintf( stderr, "vyk-config: cannot write %s\n", copy.c_str() );
            return 1;
        }
    }
    fs::permissions( copyPath, fs::status( programPath, ec ).permissions(), fs::perm_options::replace, ec );
    Show( bytes, block );
    return 0;
}
