#pragma once
// Code page 437 <-> UTF-8. Text is code page 437 inside paglon; UTF-8 appears only at the edges
// (the -u switch, a UTF-8 terminal, command-line text typed on Linux).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace paglon {

// The code point that byte b shows as. Tab, line feed, form feed, carriage return and NUL stay
// control characters; the other control bytes are the PC glyphs (0x15 is the German paragraph
// sign), 0x80-0xFF the letters, box and maths characters.
char32_t cp437ToCodePoint( unsigned char b );

// The byte for code point cp, if code page 437 has one.
std::optional<unsigned char> codePointToCp437( char32_t cp );

std::string cp437ToUtf8( std::string_view text );

struct Utf8Decoding
{
    std::string cp437;   // the converted text, complete only if ok
    bool ok = true;
    bool invalidSequence = false;   // not UTF-8 at all (as opposed to a character without a form)
    char32_t unmappable = 0;        // the first character with no code page 437 form
};
Utf8Decoding utf8ToCp437( std::string_view text );

// Text from the host (command line, typed answers): converted when it is valid UTF-8 that code
// page 437 can hold, else taken as code page 437 bytes already.
std::string hostTextToCp437( std::string_view text );

}
