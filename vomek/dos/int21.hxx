#pragma once

#include <cstdint>

// Int 21h, with the caller's AH; reports errors through CF and AX.
void handle_int_21( uint8_t ah );

// The disk transfer address; the loader points it at PSP:0080 for each new program.
extern uint16_t g_diskTransferSegment;
extern uint16_t g_diskTransferOffset;
// A program's default disk transfer area, PSP:0080, as set when it starts or a child of it ends.
void SetDefaultDiskTransferAddress( uint16_t psp );

// The host path for a DOS path, in one buffer that the next call overwrites.
const char * DOSToHostPath( const char * dosPath );

// True when a file the program has open (handle table) has a name ending in `suffix`,
// ignoring case.
bool AnyOpenFileNameEndsWith( const char * suffix );
