#include "session/received_name.hxx"

#include "port/host_file.hxx"
#include "text/letter_case.hxx"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

namespace vyk {

namespace {

constexpr std::string_view NoName = "NONAME.$$$";
constexpr std::string_view UnsafeCharacters = "\"*+,/;<=>?[]|";

bool UnsafeCharacter( unsigned char c )
{
    return c <= 0x20 || c == 0x7F || c == 0xFF || UnsafeCharacters.find( static_cast<char>( c ) ) != std::string_view::npos;
}

// The characters of a name part that DOS cannot take, as "-". A backslash only ever appears
// here inside a directory part already split at it.
std::string ReplaceUnsafe( std::string part )
{
    for ( char & c : part )
        if ( UnsafeCharacter( static_cast<unsigned char>( c ) ) || c == '\\' )
            c = '-';
    return part;
}

bool IsDeviceName( const std::string & name )
{
    static constexpr std::array<std::string_view, 13> devices = { "CON",  "NUL",  "PRN",  "AUX",  "COM1",   "COM2",   "COM3",
                                                                  "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$", "CONFIG$" };
    const std::string base = name.substr( 0, name.find( '.' ) );
    return std::find( devices.begin(), devices.end(), base ) != devices.end();
}

bool IsSpecialFile( const std::filesystem::path & path )
{
    std::error_code ec;
    const auto status = std::filesystem::status( path, ec );
    return !ec &&
        ( std::filesystem::is_character_file( status ) || std::filesystem::is_block_file( status ) ||
          std::filesystem::is_fifo( status ) || std::filesystem::is_socket( status ) );
}

std::filesystem::path DirectoryFor( const std::string & name, const NameRules & rules )
{
    if ( !rules.fidoMailPath.empty() && IsMailName( name, rules.anyDayBundles ) )
        return HostPath( rules.fidoMailPath );
    return HostPath( rules.target.directory );
}

// The directory parts of the sender's path that stay below the target: empty, "." and ".."
// parts are dropped, every other part is cleaned as a name.
std::filesystem::path SafeSubdirectories( const std::string & path )
{
    std::filesystem::path kept;
    std::size_t start = 0;
    while ( start < path.size() )
    {
        std::size_t end = path.find( '\\', start );
        if ( end == std::string::npos )
            break; // the last part is the file name
        std::string part = path.substr( start, end - start );
        start = end + 1;
        part.erase( 0, part.find_first_not_of( '.' ) == std::string::npos ? part.size() : 0 );
        if ( part.empty() )
            continue;
        kept /= HostPath( ReplaceUnsafe( part ) );
    }
    return kept;
}

} // namespace

bool IsMailName( const std::string & name, bool anyDay )
{
    if ( name.size() >= 4 && name.compare( name.size() - 4, 4, ".PKT" ) == 0 )
        return true;
    if ( name.size() != 12 )
        return false;
    static constexpr std::array<std::string_view, 7> days = { "MO", "TU", "WE", "TH", "FR", "SA", "SU" };
    const std::string_view day = std::string_view( name ).substr( 9, 2 );
    if ( std::find( days.begin(), days.end(), day ) == days.end() )
        return false;
    return anyDay || ( name[11] >= '0' && name[11] <= '9' );
}

std::string CleanName( std::string name )
{
    // Only dots would name the directory itself: they all go, not just the first.
    name.erase( 0, std::min( name.find_first_not_of( '.' ), name.size() ) );
    if ( name.empty() )
        return std::string( NoName );
    const std::size_t dot = name.find( '.' );
    for ( std::size_t i = dot == std::string::npos ? name.size() : dot + 1; i < name.size(); ++i )
        if ( name[i] == '.' )
            name[i] = '-';
    name = ReplaceUnsafe( name );
    if ( dot == std::string::npos )
        return name;
    const std::size_t p = dot + 1; // the dot's position, counted from 1
    return p > 9 ? name.substr( 0, 8 ) + name.substr( dot, 4 ) : name.substr( 0, p + 3 );
}

ReceivedName ChooseReceivedName( const std::string & rawName, const NameRules & rules )
{
    ReceivedName result;
    if ( !rules.target.fileName.empty() )
    {
        result.name = rules.target.fileName;
        result.directory = DirectoryFor( UpperCase( result.name ), rules );
    }
    else
    {
        std::string path = UpperCase( rawName );
        if ( const std::size_t colon = path.rfind( ':' ); colon != std::string::npos )
            path.erase( 0, colon + 1 );
        std::replace( path.begin(), path.end(), '/', '\\' );
        const std::size_t slash = path.rfind( '\\' );
        const std::string namePart = slash == std::string::npos ? path : path.substr( slash + 1 );
        result.directory = DirectoryFor( namePart, rules );
        if ( rules.subdirectories )
            result.directory /= SafeSubdirectories( path );
        result.name = CleanName( namePart );
    }
    if ( IsDeviceName( result.name ) || HostReservesName( result.name ) || IsSpecialFile( result.full() ) )
        result.name = "$" + result.name;
    return result;
}

} // namespace vyk
