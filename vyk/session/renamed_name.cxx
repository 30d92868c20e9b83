#include "session/renamed_name.hxx"

#include "port/host_file.hxx"

#include <system_error>

namespace vyk {

namespace {

constexpr int LastCounter = 99;
constexpr std::size_t LongestName = 12;

} // namespace

std::string RenamedName( const std::string & name, int counter )
{
    const std::size_t dot = name.find( '.' );
    const std::string base = name.substr( 0, dot );
    std::string extension = dot == std::string::npos ? "" : name.substr( dot + 1 );
    const std::string digits = std::to_string( counter );
    if ( extension.size() >= 2 )
        extension = extension.substr( 0, 3 - digits.size() ) + digits;
    else
        extension += std::string( 3 - extension.size() > digits.size() ? 3 - extension.size() - digits.size() : 0, '0' ) + digits;
    return ( base + "." + extension ).substr( 0, LongestName );
}

std::optional<std::string> FirstFreeRenamedName( const std::filesystem::path & directory, const std::string & name )
{
    for ( int counter = 1; counter <= LastCounter; ++counter )
    {
        const std::string candidate = RenamedName( name, counter );
        std::error_code ec;
        const std::filesystem::path path = directory.empty() ? HostPath( candidate ) : directory / HostPath( candidate );
        if ( !std::filesystem::exists( std::filesystem::symlink_status( path, ec ) ) )
            return candidate;
    }
    return std::nullopt;
}

} // namespace vyk
