#pragma once
// Code page 437 as a DOS screen shows it: every byte, control codes included, is a visible glyph.

#include <cstdint>
#include <string>

// Displayed glyph of each character byte. 00h shows as a space and E1h as Greek beta (the
// German sharp s shares that byte and DOS fonts draw it like a beta).
extern const char16_t CP437_to_Unicode[ 256 ];

// Appends the UTF-8 form of one UTF-16 code unit (the table holds no surrogates).
void AppendUtf8( std::string & out, char16_t glyph );

// The code page 437 byte showing `codePoint`, or -1 when no byte does.
int UnicodeToCP437( char32_t codePoint );
