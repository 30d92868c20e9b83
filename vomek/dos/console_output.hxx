#pragma once
// Writing to the DOS console, as the character output functions and handle writes do.

#include <cstdint>

// One character: into video memory (80xN mode) or to standard output, a backspace erasing.
void WriteConsoleCharacter( uint8_t ch );

// Bytes written to handle 1 or 2.
void WriteConsoleBytes( const uint8_t * data, uint16_t length );
