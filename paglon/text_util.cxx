#include "text_util.hxx"

#include <algorithm>

namespace paglon {

std::string blanks( long n ) { return repeated( ' ', n ); }

std::string repeated( char c, long n ) { return n > 0 ? std::string( static_cast<size_t>( n ), c ) : std::string(); }

std::string padTo( std::string text, long length )
{
    if( static_cast<long>( text.size() ) < length ) text.resize( static_cast<size_t>( length ), ' ' );
    return text;
}

namespace {
std::string trimmed( std::string_view text, std::string_view what, bool left, bool right )
{
    size_t first = left ? text.find_first_not_of( what ) : 0;
    if( first == std::string_view::npos ) return {};
    size_t last = right ? text.find_last_not_of( what ) : text.size() - 1;
    return std::string( text.substr( first, last - first + 1 ) );
}
}

std::string trimBlanks( std::string_view text ) { return trimmed( text, " ", true, true ); }
std::string trimBlanksAndTabs( std::string_view text ) { return trimmed( text, " \t", true, true ); }
std::string trimLeftBlanks( std::string_view text )
{
    return text.empty() ? std::string() : trimmed( text, " ", true, false );
}
std::string trimRightBlanks( std::string_view text )
{
    return text.empty() ? std::string() : trimmed( text, " ", false, true );
}

bool startsWith( std::string_view text, std::string_view prefix ) { return text.substr( 0, prefix.size() ) == prefix; }

bool startsWithEither( std::string_view text, std::string_view a, std::string_view b )
{
    return startsWith( text, a ) || startsWith( text, b );
}

bool isDigitsOnly( std::string_view text )
{
    return !text.empty() && std::all_of( text.begin(), text.end(), []( char c ) { return c >= '0' && c <= '9'; } );
}

int parseNumber( std::string_view text )
{
    std::string digits;
    for( const char c : text ) {
        if( c != ' ' ) digits += c;
    }
    std::string_view rest = digits;
    if( startsWith( rest, "+" ) ) rest.remove_prefix( 1 );
    bool negative = false;
    if( startsWith( rest, "-" ) ) {
        negative = true;
        rest.remove_prefix( 1 );
    }
    if( !isDigitsOnly( rest ) || rest.size() > 5 ) return 0;
    const long value = std::stol( std::string( rest ) ) * ( negative ? -1 : 1 );
    return value < -32768 || value > 32767 ? 0 : static_cast<int>( value );
}

std::string backslashesToBlanks( std::string text )
{
    std::replace( text.begin(), text.end(), '\\', ' ' );
    return text;
}

}
