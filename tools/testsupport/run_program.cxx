// What the POSIX and the Windows helpers share: files, and the end of a temporary folder.

#include "run_program.hxx"

#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all( dir, ec );
}

std::string ReadFile( const std::string & path )
{
    std::ifstream in( path, std::ios::binary );
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile( const std::string & path, const std::string & content )
{
    std::ofstream out( path, std::ios::binary );
    out << content;
}

bool FileExists( const std::string & path ) { return std::filesystem::exists( path ); }

void CopyFile( const std::string & from, const std::string & to )
{
    std::filesystem::copy_file( from, to, std::filesystem::copy_options::overwrite_existing );
}
