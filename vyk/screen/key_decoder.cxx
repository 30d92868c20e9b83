#include "screen/key_decoder.hxx"

#include "text/cp437.hxx"

namespace vyk {

std::vector<Key> DecodeKeys( std::string_view bytes )
{
    std::vector<Key> keys;
    std::size_t i = 0;
    while ( i < bytes.size() )
    {
        const auto b = static_cast<unsigned char>( bytes[i] );
        if ( b == KeyEsc )
        {
            if ( i + 1 < bytes.size() && ( bytes[i + 1] == '[' || bytes[i + 1] == 'O' ) )
            {
                // CSI and SS3 sequences end at their first byte from "@" to "~" after the
                // parameters.
                i += 2;
                while ( i < bytes.size() && !( bytes[i] >= '@' && bytes[i] <= '~' ) )
                    ++i;
                ++i;
                keys.push_back( { true, 0 } );
                continue;
            }
            if ( i + 1 < bytes.size() )
            {
                // Alt with a key: an extended key.
                i += 2;
                keys.push_back( { true, 0 } );
                continue;
            }
            keys.push_back( { false, KeyEsc } );
            ++i;
            continue;
        }
        if ( b < 0x80 )
        {
            std::uint8_t code = b;
            if ( b == 0x0A )
                code = KeyEnter;
            else if ( b == 0x7F )
                code = 0x08;
            keys.push_back( { false, code } );
            ++i;
            continue;
        }
        std::size_t length = ( b & 0xE0 ) == 0xC0 ? 2 : ( b & 0xF0 ) == 0xE0 ? 3 : ( b & 0xF8 ) == 0xF0 ? 4 : 1;
        if ( i + length > bytes.size() )
            length = bytes.size() - i;
        const std::u32string decoded = DecodeUtf8( bytes.substr( i, length ) );
        i += length;
        if ( decoded.size() == 1 )
            if ( const std::optional<std::uint8_t> code = UnicodeToCp437( decoded[0] ) )
                keys.push_back( { false, *code } );
    }
    return keys;
}

} // namespace vyk
