#include "port/host_file.hxx"

#include "port/windows/wide_text.hxx"
#include "text/letter_case.hxx"

#include <array>
#include <cstdio>

namespace vyk {

std::filesystem::path HostPath( std::string_view utf8 ) { return std::filesystem::path( Widen( utf8 ) ); }

std::string PathText( const std::filesystem::path & path ) { return Narrow( path.native() ); }

bool HostReservesName( const std::string & name )
{
    // Windows finds these devices in every folder, with or without an extension.
    static constexpr std::array<std::string_view, 6> Devices = { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };
    const std::string base = UpperCase( name.substr( 0, name.find( '.' ) ) );
    for ( const std::string_view device : Devices )
        if ( base == device )
            return true;
    return base.size() == 4 && ( base.starts_with( "COM" ) || base.starts_with( "LPT" ) ) && base[3] >= '0' && base[3] <= '9';
}

std::FILE * OpenHostFile( const std::filesystem::path & path, const char * mode )
{
    return _wfopen( path.c_str(), Widen( mode ).c_str() );
}

bool SeekHostFile( std::FILE * file, std::uint64_t position ) { return _fseeki64( file, static_cast<long long>( position ), SEEK_SET ) == 0; }

} // namespace vyk
