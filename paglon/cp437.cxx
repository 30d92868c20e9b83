#include "cp437.hxx"

#include <array>

namespace paglon {

namespace {

// Glyphs of the control bytes 0x00-0x1F as the PC shows them.
constexpr std::array<char32_t, 32> LowGlyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr std::array<char32_t, 128> HighCharacters = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char32_t HouseGlyph = 0x2302;   // how the PC shows 0x7F

bool staysControl( unsigned char b ) { return b == 0x00 || b == '\t' || b == '\n' || b == '\f' || b == '\r'; }

void appendUtf8( std::string & out, char32_t cp )
{
    if( cp < 0x80 ) {
        out += static_cast<char>( cp );
    } else if( cp < 0x800 ) {
        out += static_cast<char>( 0xC0 | ( cp >> 6 ) );
        out += static_cast<char>( 0x80 | ( cp & 0x3F ) );
    } else {
        out += static_cast<char>( 0xE0 | ( cp >> 12 ) );
        out += static_cast<char>( 0x80 | ( ( cp >> 6 ) & 0x3F ) );
        out += static_cast<char>( 0x80 | ( cp & 0x3F ) );
    }
}

// Decodes one UTF-8 sequence at text[pos]; returns its length, or 0 if it is not valid UTF-8.
size_t decodeUtf8( std::string_view text, size_t pos, char32_t & cp )
{
    const auto byte = [&]( size_t i ) { return static_cast<unsigned char>( text[pos + i] ); };
    const unsigned char lead = byte( 0 );
    size_t length = 0;
    if( lead < 0x80 ) {
        cp = lead;
        return 1;
    }
    if( lead >= 0xC2 && lead <= 0xDF ) {
        length = 2;
        cp = lead & 0x1F;
    } else if( lead >= 0xE0 && lead <= 0xEF ) {
        length = 3;
        cp = lead & 0x0F;
    } else if( lead >= 0xF0 && lead <= 0xF4 ) {
        length = 4;
        cp = lead & 0x07;
    } else
        return 0;
    if( pos + length > text.size() ) return 0;
    for( size_t i = 1; i < length; ++i ) {
        if( ( byte( i ) & 0xC0 ) != 0x80 ) return 0;
        cp = ( cp << 6 ) | ( byte( i ) & 0x3F );
    }
    const bool overlong = ( length == 3 && cp < 0x800 ) || ( length == 4 && cp < 0x10000 );
    if( overlong || cp > 0x10FFFF || ( cp >= 0xD800 && cp <= 0xDFFF ) ) return 0;
    return length;
}

}

char32_t cp437ToCodePoint( unsigned char b )
{
    if( staysControl( b ) ) return b;
    if( b < 0x20 ) return LowGlyphs[b];
    if( b < 0x7F ) return b;
    if( b == 0x7F ) return HouseGlyph;
    return HighCharacters[b - 0x80];
}

std::optional<unsigned char> codePointToCp437( char32_t cp )
{
    if( cp < 0x80 ) return static_cast<unsigned char>( cp );
    if( cp == HouseGlyph ) return static_cast<unsigned char>( 0x7F );
    for( unsigned b = 1; b < 0x20; ++b ) {
        if( LowGlyphs[b] == cp ) return static_cast<unsigned char>( b );
    }
    for( unsigned i = 0; i < HighCharacters.size(); ++i ) {
        if( HighCharacters[i] == cp ) return static_cast<unsigned char>( 0x80 + i );
    }
    return std::nullopt;
}

std::string cp437ToUtf8( std::string_view text )
{
    std::string out;
    out.reserve( text.size() + text.size() / 4 );
    for( const char c : text ) {
        const auto b = static_cast<unsigned char>( c );
        if( b < 0x20 && staysControl( b ) )
            out += c;
        else if( b >= 0x20 && b < 0x7F )
            out += c;
        else
            appendUtf8( out, cp437ToCodePoint( b ) );
    }
    return out;
}

Utf8Decoding utf8ToCp437( std::string_view text )
{
    Utf8Decoding result;
    result.cp437.reserve( text.size() );
    size_t pos = 0;
    while( pos < text.size() ) {
        const auto b = static_cast<unsigned char>( text[pos] );
        if( b < 0x80 ) {
            result.cp437 += text[pos++];
            continue;
        }
        char32_t cp = 0;
        const size_t length = decodeUtf8( text, pos, cp );
        if( length == 0 ) {
            result.ok = false;
            result.invalidSequence = true;
            return result;
        }
        const auto mapped = codePointToCp437( cp );
        if( !mapped ) {
            result.ok = false;
            result.unmappable = cp;
            return result;
        }
        result.cp437 += static_cast<char>( *mapped );
        pos += length;
    }
    return result;
}

std::string hostTextToCp437( std::string_view text )
{
    Utf8Decoding decoded = utf8ToCp437( text );
    return decoded.ok ? std::move( decoded.cp437 ) : std::string( text );
}

}
