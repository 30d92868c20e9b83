#pragma once
// Bytes from the terminal as the keys of a PC keyboard: a plain key is its code page 437
// character code; cursor and function keys (escape sequences) are extended keys.

#include <cstdint>
#include <string_view>
#include <vector>

namespace vyk {

struct Key
{
    bool extended = false;
    std::uint8_t code = 0; // the character code of a plain key
    bool operator==( const Key & ) const = default;
};

inline constexpr std::uint8_t KeyEsc = 0x1B;
inline constexpr std::uint8_t KeyEnter = 0x0D;
inline constexpr std::uint8_t KeyCtrlS = 0x13;

// The keys in one read from the terminal. A lone ESC at the end of the bytes is the Esc key;
// ESC followed by "[" or "O" starts a sequence that ends at its final byte. UTF-8 letters
// become their code page 437 codes; characters code page 437 lacks are dropped. Line feed and
// Delete count as Enter and Backspace, as terminals send them for those keys.
std::vector<Key> DecodeKeys( std::string_view bytes );

} // namespace vyk
