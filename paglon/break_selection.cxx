#include "break_selection.hxx"

#include <string>

namespace paglon {

bool isLetterOrDigit( char c )
{
    if( ( c >= 'A' && c <= 'Z' ) || ( c >= 'a' && c <= 'z' ) || ( c >= '0' && c <= '9' ) ) return true;
    static constexpr std::string_view GermanLetters = "\x84\x8E\x94\x99\x81\x9A\xE1";   // ä Ä ö Ö ü Ü ß
    return GermanLetters.find( c ) != std::string_view::npos;
}

BreakChoice selectBreak( std::string_view buffer, size_t width )
{
    // Positions count from 1, as the rules are written; 0 is "before the buffer".
    const auto at = [&]( size_t c ) -> char {
        if( c == 0 ) return '\0';
        return c <= buffer.size() ? buffer[c - 1] : ' ';
    };
    const auto isBreakPoint = [&]( size_t c ) {
        const char ch = at( c );
        return ch == ' ' || ( ch == '-' && at( c - 1 ) != '(' ) || ( ch == '/' && isLetterOrDigit( at( c - 1 ) ) );
    };

    size_t c = width + 1;
    if( at( c ) == '-' ) {
        --c;
        if( at( c ) == '(' ) --c;
    }
    while( c > 0 && !isBreakPoint( c ) ) --c;
    if( c < 3 ) return {};
    if( at( c ) == '/' ) {
        --c;
        if( at( c ) == '(' ) --c;
    }
    return { true, std::min( c, buffer.size() ) };
}

}
