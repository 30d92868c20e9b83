#pragma once
// Bytes to and from what an open file table entry stands for: a host file or a standard device.
// Handle writes (40h) and the character functions (through handles 0 and 1) both come here.

#include "dos/file_tables.hxx"

#include <cstdint>

// Writes the bytes to the entry's file or device; how many were written.
uint16_t WriteToEntry( FileEntry & entry, const uint8_t * data, uint16_t length );

// The file (not a device) that a handle of the running program stands for, or null.
FileEntry * FileOfHandle( uint16_t handle );

// The character functions reading a file: the next byte, with a CR LF pair read as one CR
// (an Enter); -1 at the end of the file.
int ReadConsoleByteFromFile( FileEntry & entry );
// Whether such a read would find a byte.
bool ConsoleByteWaitingInFile( FileEntry & entry );

// Whether the entry is the console's output (the host's standard output or CON).
bool IsConsoleOutput( const FileEntry & entry );

// Makes the entry's stream ready for a transfer in the given direction.
void TurnStream( FileEntry & entry, bool forReading );

// Characters to handle 1, as functions 01h, 02h, 06h, 09h and 0Ah write: the console's own
// character output for a console device, the bytes as they are for a file or another device.
void WriteStandardOutput( const uint8_t * data, uint16_t length );
