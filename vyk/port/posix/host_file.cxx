#include "port/host_file.hxx"

#include <sys/types.h>

namespace vyk {

std::filesystem::path HostPath( std::string_view utf8 ) { return std::filesystem::path( std::string( utf8 ) ); }

std::string PathText( const std::filesystem::path & path ) { return path.string(); }

bool HostReservesName( const std::string & ) { return false; }

std::FILE * OpenHostFile( const std::filesystem::path & path, const char * mode ) { return std::fopen( path.c_str(), mode ); }

bool SeekHostFile( std::FILE * file, std::uint64_t position ) { return fseeko( file, static_cast<off_t>( position ), SEEK_SET ) == 0; }

} // namespace vyk
