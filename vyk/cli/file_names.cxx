#include "cli/file_names.hxx"

#include "port/host_file.hxx"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vyk {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MaxFixedNameLength = 12;

// Creates the file if it does not exist yet; `created` tells whether this call made it.
bool ExistsOrCreates( const std::string & name, bool & created )
{
    std::error_code ec;
    created = false;
    const fs::path path = HostPath( name );
    if ( fs::exists( path, ec ) )
        return !fs::is_directory( path, ec );
    std::FILE * f = OpenHostFile( path, "ab" );
    if ( !f )
        return false;
    std::fclose( f );
    created = true;
    return true;
}

} // namespace

bool HasWildcards( const std::string & name ) { return name.find_first_of( "?*" ) != std::string::npos; }

bool IsValidLogName( const std::string & name )
{
    bool created = false;
    if ( name.empty() || HasWildcards( name ) || !ExistsOrCreates( name, created ) )
        return false;
    // The log is created when its first line is written, not by this test.
    std::error_code ec;
    if ( created )
        fs::remove( HostPath( name ), ec );
    return true;
}

std::optional<ReceiveTarget> ReceiveTargetFor( const std::string & name )
{
    std::error_code ec;
    if ( name.empty() )
        return std::nullopt;
    const fs::path path = HostPath( name );
    if ( fs::is_directory( path, ec ) )
        return ReceiveTarget{ name, {} };
    if ( HasWildcards( name ) )
        return std::nullopt;
    const std::string fileName = PathText( path.filename() );
    if ( fileName.empty() || fileName.size() > MaxFixedNameLength )
        return std::nullopt;
    bool created = false;
    if ( !ExistsOrCreates( name, created ) )
        return std::nullopt;
    if ( created && !fs::remove( path, ec ) )
        return std::nullopt;
    return ReceiveTarget{ PathText( path.parent_path() ), fileName };
}

} // namespace vyk
