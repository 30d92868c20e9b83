// What the POSIX and the Windows helpers share: files, and the end of a temporary folder.

#include "run_program.hxx"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace
{
// Paths here are UTF-8, as vomek keeps them: on Windows the file APIs are given their UTF-16
// form; on POSIX the bytes stay as they are.
std::filesystem::path FromUtf8( const std::string & path )
{
    return std::filesystem::path( std::u8string( path.begin(), path.end() ) );
}
} // namespace

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all( dir, ec );
}

std::string ReadFile( const std::string & path )
{
    std::ifstream in( FromUtf8( path ), std::ios::binary );
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile( const std::string & path, const std::string & content )
{
    std::ofstream out( FromUtf8( path ), std::ios::binary );
    out << content;
}

bool FileExists( const std::string & path ) { return std::filesystem::exists( FromUtf8( path ) ); }

void CopyFile( const std::string & from, const std::string & to )
{
    std::filesystem::copy_file( FromUtf8( from ), FromUtf8( to ), std::filesystem::copy_options::overwrite_existing );
}

std::string ShortNameBase( const std::string & shortName ) { return shortName.substr( 0, shortName.find( '.' ) ); }

void RenameInProgram( const std::string & program, const std::string & from, const std::string & to )
{
    if ( from.size() != to.size() )
        throw std::runtime_error( "a name in a program can only change to one of the same length: " + from + " -> " + to );
    auto sameLetter = []( char a, char b ) { return std::toupper( (unsigned char) a ) == std::toupper( (unsigned char) b ); };
    std::string image = ReadFile( program );
    for ( auto at = image.begin(); ( at = std::search( at, image.end(), from.begin(), from.end(), sameLetter ) ) != image.end();
          at += (long) from.size() )
        for ( size_t i = 0; i < to.size(); i++ )
        {
            bool lower = std::islower( (unsigned char) at[ (long) i ] );
            at[ (long) i ] = (char) ( lower ? std::tolower( (unsigned char) to[ i ] ) : std::toupper( (unsigned char) to[ i ] ) );
        }
    WriteFile( program, image );
}
