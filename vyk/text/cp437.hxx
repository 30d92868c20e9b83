#pragma once
// Code page 437, the character set of the program's texts, and Unicode as this host shows it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vyk {

char32_t Cp437ToUnicode( std::uint8_t byte );
// Nothing for a character code page 437 does not have.
std::optional<std::uint8_t> UnicodeToCp437( char32_t code );

std::string Utf8( char32_t code );
// UTF-8 text as code page 437 bytes for a terminal that is not UTF-8; ASCII control characters
// stay, a character code page 437 does not have becomes "?".
std::string Cp437Bytes( std::string_view utf8 );
// The code points of UTF-8 text; a broken sequence gives U+FFFD for its first byte.
std::u32string DecodeUtf8( std::string_view text );

} // namespace vyk
