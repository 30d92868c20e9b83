#pragma once
// Small text helpers shared by the parts of paglon.

#include <string>
#include <string_view>

namespace paglon {

// n blanks; none for n <= 0 (margins below the mark's two columns, over-long texts).
std::string blanks( long n );
std::string repeated( char c, long n );
// Pads `text` with blanks to `length` characters; longer texts stay as they are.
std::string padTo( std::string text, long length );

std::string trimBlanks( std::string_view text );
std::string trimBlanksAndTabs( std::string_view text );
std::string trimLeftBlanks( std::string_view text );
std::string trimRightBlanks( std::string_view text );

bool startsWith( std::string_view text, std::string_view prefix );
// The first three characters are one of the prefixes.
bool startsWithEither( std::string_view text, std::string_view a, std::string_view b );

// A number as the command line and the "++"/"--" markers read it: blanks and one leading '+'
// removed, optional minus, decimal digits; anything else (or a value outside -32768..32767) is 0.
int parseNumber( std::string_view text );
bool isDigitsOnly( std::string_view text );

// '\' stands for a blank in names given on the command line.
std::string backslashesToBlanks( std::string text );

}
