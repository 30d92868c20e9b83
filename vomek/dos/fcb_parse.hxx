#pragma once
// Parse filename (int 21h 29h): a file name from a text into the first 16 bytes of an FCB.

#include <cstddef>
#include <cstdint>
#include <string>

// Control bits in AL.
constexpr uint8_t ParseSkipSeparators = 0x01;
constexpr uint8_t ParseKeepDrive = 0x02;     // leave `drive` as it is
constexpr uint8_t ParseKeepName = 0x04;      // leave `name` as it is when the text has none
constexpr uint8_t ParseKeepExtension = 0x08; // leave `ext` as it is when the text has none

struct ParsedFilename
{
    uint8_t al = 0;      // FFh for a drive that is not present, else 1 when the name or
                         // extension holds "*" or "?", else 0
    size_t consumed = 0; // characters of the text taken, SI moves on by this
};

// Fills drive, name and extension of the FCB whose first 16 bytes are at `fcb` as the
// control bits ask, and clears its current block and record size fields.
ParsedFilename ParseFilename( const std::string & text, uint8_t control, uint8_t * fcb );
