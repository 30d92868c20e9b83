#pragma once
// Reading an MZ header and its relocation table; shared by program and overlay loads.

#include "loader/dos_formats.hxx"
#include "loader/executable_file.hxx"

#include <cstdint>
#include <vector>

// Reads, traces and checks the header: false (traced) when the file is too short, is not an MZ
// executable or looks like a non-DOS one.
bool ReadExeHeader( ExecutableFile & file, ExeHeader & head );

struct ExeImageLayout
{
    int64_t codeStart; // file offset of the load image
    int64_t fileImage; // bytes of the file the header claims, header included
};

ExeImageLayout ExeImageFromHeader( const ExeHeader & head );

// The relocation table; false (traced) when it lies beyond the file.
bool ReadExeRelocations( ExecutableFile & file, const ExeHeader & head, std::vector<ExeRelocation> & relocations );

// Adds `amount` to the word each relocation names, counted from segment `base`; the target
// wraps at 1 MB like the 8086's addressing.
void ApplyExeRelocations( const std::vector<ExeRelocation> & relocations, uint16_t base, uint16_t amount );
