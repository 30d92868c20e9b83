#include "text/letter_case.hxx"

#include <utility>

namespace vyk {

namespace {

// Second bytes of the UTF-8 pairs C3 xx: capital and small form of the accented letters that
// code page 437 has in both cases (Ç, Ü, É, Ä, Å, Æ, Ö, Ñ).
constexpr std::pair<unsigned char, unsigned char> s_accented[] = {
    { 0x87, 0xA7 }, { 0x9C, 0xBC }, { 0x89, 0xA9 }, { 0x84, 0xA4 },
    { 0x85, 0xA5 }, { 0x86, 0xA6 }, { 0x96, 0xB6 }, { 0x91, 0xB1 },
};

std::string Convert( std::string_view text, bool toLower )
{
    std::string out( text );
    for ( std::size_t i = 0; i < out.size(); ++i )
    {
        auto c = static_cast<unsigned char>( out[i] );
        if ( toLower && c >= 'A' && c <= 'Z' )
            out[i] = static_cast<char>( c + 32 );
        else if ( !toLower && c >= 'a' && c <= 'z' )
            out[i] = static_cast<char>( c - 32 );
        else if ( c == 0xC3 && i + 1 < out.size() )
        {
            auto & next = reinterpret_cast<unsigned char &>( out[i + 1] );
            for ( auto [capital, small] : s_accented )
            {
                if ( toLower && next == capital )
                {
                    next = small;
                    break;
                }
                if ( !toLower && next == small )
                {
                    next = capital;
                    break;
                }
            }
            ++i;
        }
    }
    return out;
}

} // namespace

std::string LowerCase( std::string_view text ) { return Convert( text, true ); }
std::string UpperCase( std::string_view text ) { return Convert( text, false ); }

} // namespace vyk
