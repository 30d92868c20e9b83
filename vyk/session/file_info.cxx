/*
 * Builds and parses the block of data that describes a file offered for transfer: the name, a 0
 * byte, then six fields separated by spaces and closed by another 0. The parser takes the fields
 * by position, so their order has to match on both sides. Damaged or short input yields zeros
 * instead of an error.
 */
#include "session/file_info.hxx"

#include "text/letter_case.hxx"

#include <algorithm>

namespace vyk {

namespace {

constexpr std::size_t LongestName = 255;
constexpr std::size_t LongestField = 20;

// Stops at the first character that isn't a digit, so "12x" gives 12 and an empty field 0. Capping
// at every step keeps the next multiplication by 10 within 64 bits.
std::uint64_t Decimal( const std::string & field )
{
    std::uint64_t v = 0;
    for ( char c : field )
    {
        if ( c < '0' || c > '9' )
            break;
        v = std::min<std::uint64_t>( v * 10 + static_cast<std::uint64_t>( c - '0' ), 0xFFFFFFFFFFull );
    }
    return v;
}

std::int64_t FromOctal( const std::string & field )
{
    std::int64_t v = 0;
    const bool negative = !field.empty() && field[0] == '-';
    for ( std::size_t i = negative ? 1 : 0; i < field.size() && field[i] >= '0' && field[i] <= '7'; ++i )
        v = std::min<std::int64_t>( v * 8 + ( field[i] - '0' ), 0x7FFFFFFFFFll );
    return negative ? -v : v;
}

} // namespace

std::string OfferedName( const std::string & listedPath, bool fullPath )
{
    std::string name;
    if ( fullPath )
    {
        // The drive is cut but a leading separator stays: "C:\Docs\A.TXT" becomes "/docs/a.txt",
        // or "a.txt" without fullPath.
        const std::size_t colon = listedPath.find( ':' );
        name = colon == std::string::npos ? listedPath : listedPath.substr( colon + 1 );
        std::replace( name.begin(), name.end(), '\\', '/' );
    }
    else
    {
        const std::size_t slash = listedPath.find_last_of( "/\\:" );
        name = slash == std::string::npos ? listedPath : listedPath.substr( slash + 1 );
    }
    return LowerCase( name );
}

std::string Octal( std::int64_t value )
{
    if ( value == 0 )
        return "0";
    std::string digits;
    // Digits come out lowest first, hence the insertion at the front: 64 gives "100".
    for ( std::uint64_t v = value < 0 ? static_cast<std::uint64_t>( -value ) : static_cast<std::uint64_t>( value ); v; v /= 8 )
        digits.insert( digits.begin(), static_cast<char>( '0' + v % 8 ) );
    return value < 0 ? "-" + digits : digits;
}

std::string ChatOfferField()
{
    std::string field = Octal( ChatOfferValue );
    // Pads to 12 digits; a longer value would make the unsigned subtraction wrap.
    return std::string( 12 - field.size(), '0' ) + field;
}

std::vector<std::uint8_t> BuildFileInfo( const OfferedFile & file )
{
    std::string info = file.name;
    info += '\0';
    info += std::to_string( file.size ) + " " + Octal( file.modified ) + " 0 ";
    info += file.chatOffer ? ChatOfferField() : "0";
    info += ' ';
    info += std::to_string( file.filesLeft );
    info += ' ';
    info += std::to_string( file.bytesLeft );
    info += '\0';
    return { info.begin(), info.end() };
}

ReceivedFileInfo ParseFileInfo( const std::vector<std::uint8_t> & data )
{
    ReceivedFileInfo info;
    std::size_t i = 0;
    while ( i < data.size() && data[i] >= 0x20 && info.rawName.size() < LongestName )
        info.rawName += static_cast<char>( data[i++] );
    // The fields start after the 0 that ends the name.
    while ( i < data.size() && data[i] != 0 )
        ++i;
    // Without a 0 this steps past the end, so the loop below doesn't run and every number stays 0.
    ++i;
    std::vector<std::string> fields;
    while ( i < data.size() && data[i] != 0 && fields.size() < 6 )
    {
        std::string field;
        while ( i < data.size() && data[i] != ' ' && data[i] != 0 )
        {
            // Excess characters are dropped but still consumed, so the next field starts in the
            // right place.
            if ( field.size() < LongestField )
                field += static_cast<char>( data[i] );
            ++i;
        }
        fields.push_back( field );
        if ( i < data.size() && data[i] == ' ' )
            ++i;
    }
    // Makes the fixed indexes below valid when fewer fields arrived; an empty field reads as 0.
    fields.resize( 6 );
    info.size = static_cast<std::uint32_t>( std::min<std::uint64_t>( Decimal( fields[0] ), 0xFFFFFFFFu ) );
    info.modified = FromOctal( fields[1] );
    info.serialField = fields[3];
    info.serialNumber = static_cast<std::uint32_t>( FromOctal( fields[3] ) );
    info.filesLeft = static_cast<std::uint32_t>( std::min<std::uint64_t>( Decimal( fields[4] ), 0xFFFFFFFFu ) );
    info.bytesLeft = Decimal( fields[5] );
    return info;
}

} // namespace vyk
