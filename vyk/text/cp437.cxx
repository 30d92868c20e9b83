/*
 * Converts between code page 437 bytes, Unicode code points and UTF-8, without shared state. One
 * table serves both directions: a byte from 80h up indexes it, and a code point is searched for in
 * it. Cp437Bytes joins the steps for output, decoding the UTF-8 first and then mapping each code
 * point, so broken input, which decodes to U+FFFD, comes out as "?".
 */
#include "text/cp437.hxx"

#include <array>

namespace vyk {

namespace {

// Entry i belongs to byte 80h + i, so the order is the mapping: byte 81h reads entry 1, U+00FC
// (ü).
constexpr std::array<char16_t, 128> UpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5,
    0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC,
    0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569,
    0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518,
    0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6,
    0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

} // namespace

char32_t Cp437ToUnicode( std::uint8_t byte )
{
    // Control bytes become blanks, so they do not survive a round trip: 0Ah gives U+0020, which
    // maps back to 20h.
    if ( byte < 0x20 || byte == 0x7F )
        return U' ';
    return byte < 0x80 ? char32_t( byte ) : char32_t( UpperHalf[byte - 0x80] );
}

std::optional<std::uint8_t> UnicodeToCp437( char32_t code )
{
    if ( code >= 0x20 && code < 0x7F )
        return static_cast<std::uint8_t>( code );
    for ( std::size_t i = 0; i < UpperHalf.size(); ++i )
        if ( UpperHalf[i] == code )
            return static_cast<std::uint8_t>( 0x80 + i );
    return std::nullopt;
}

std::string Utf8( char32_t c )
{
    std::string s;
    if ( c < 0x80 )
        s += static_cast<char>( c );
    else if ( c < 0x800 )
    {
        // Two bytes carry 5 + 6 bits: U+00FC gives C3 BC.
        s += static_cast<char>( 0xC0 | ( c >> 6 ) );
        s += static_cast<char>( 0x80 | ( c & 0x3F ) );
    }
    else
    {
        s += static_cast<char>( 0xE0 | ( c >> 12 ) );
        s += static_cast<char>( 0x80 | ( ( c >> 6 ) & 0x3F ) );
        s += static_cast<char>( 0x80 | ( c & 0x3F ) );
    }
    return s;
}

std::string Cp437Bytes( std::string_view utf8 )
{
    std::string out;
    // ASCII bypasses the table lookup, because UnicodeToCp437 has no value for control characters
    // and a newline would turn into "?".
    for ( char32_t c : DecodeUtf8( utf8 ) )
        out += c < 0x80 ? static_cast<char>( c ) : static_cast<char>( UnicodeToCp437( c ).value_or( '?' ) );
    return out;
}

std::u32string DecodeUtf8( std::string_view text )
{
    std::u32string out;
    for ( std::size_t i = 0; i < text.size(); )
    {
        const auto b = static_cast<unsigned char>( text[i] );
        // The lead byte tells how many bytes follow; -1 marks one that cannot start a sequence,
        // such as a stray 80h to BFh.
        const int extra = b < 0x80 ? 0 : ( b & 0xE0 ) == 0xC0 ? 1 : ( b & 0xF0 ) == 0xE0 ? 2 : ( b & 0xF8 ) == 0xF0 ? 3 : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? ( b & 0x1F ) : extra == 2 ? ( b & 0x0F ) : ( b & 0x07 );
        // A sequence cut off by the end of the text is bad, and the loop below then reads nothing
        // past it.
        bool good = extra >= 0 && i + static_cast<std::size_t>( extra ) < text.size() + ( extra == 0 ? 1 : 0 );
        for ( int k = 1; good && k <= extra; ++k )
        {
            const auto n = static_cast<unsigned char>( text[i + static_cast<std::size_t>( k )] );
            if ( ( n & 0xC0 ) != 0x80 )
                good = false;
            c = ( c << 6 ) | ( n & 0x3F );
        }
        if ( !good )
        {
            out += U'\uFFFD';
            // Only one byte is skipped, so a good character behind a broken lead survives: C3 41
            // gives U+FFFD and "A".
            ++i;
            continue;
        }
        out += c;
        i += 1 + static_cast<std::size_t>( extra );
    }
    return out;
}

} // namespace vyk
