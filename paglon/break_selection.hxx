#pragma once
// Choosing where a paragraph buffer is cut into an output line (no line building here).

#include <cstddef>
#include <string_view>

namespace paglon {

struct BreakChoice
{
    bool found = false;   // false: no break point, the caller cuts hard at the width
    size_t length = 0;    // characters of the buffer that make up the line (before trimming)
};

// Contract: a line ends after a blank or after a hyphen (not one that follows '('); a break at
// a slash that follows a letter or digit puts the slash, and a '(' before it, on the next line.
// The search starts just after `width` characters and moves backwards; a break in the first
// two characters counts as none. Positions past the end of the buffer read as blanks.
BreakChoice selectBreak( std::string_view buffer, size_t width );

// Letters and digits as the slash rule counts them, German umlauts and sharp s (cp437) included.
bool isLetterOrDigit( char c );

}
