#pragma once

#include <cstddef>
#include <cstdint>

// Cleared by the first mode set of a run, which never changes the row count.
extern bool ignorableFirstCall;

// Int 10h, with the caller's AH; works on the CPU registers in place.
void handle_int_10( uint8_t ah );

// One character at the cursor (80xN mode) or to standard output (tty mode).
void output_character( uint8_t ch );
void output_string( const char * p, size_t len );

// One byte to standard output, unchanged.
void send_character( uint8_t ch );

// The video fields of the BIOS data area, to the trace log.
void TraceBiosInfo();
