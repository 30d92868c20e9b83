#pragma once
// Names of interrupts and their functions, for the trace log only.

#include <cstddef>
#include <cstdint>

struct IntInfo
{
    uint8_t i; // interrupt
    uint8_t c; // AH (unused in interrupt_list_no_ah)
    const char * name;
};

extern const IntInfo interrupt_list[ 121 ];      // keyed by interrupt and AH, in key order
extern const IntInfo interrupt_list_no_ah[ 37 ]; // keyed by interrupt alone, in key order

// The interrupt_list row for (i, c), or null.
const IntInfo * FindInterruptWithAH( uint8_t i, uint8_t c );

// The trace name of a call; ah_used tells whether AH selected the name.
const char * get_interrupt_string( uint8_t i, uint8_t c, bool & ah_used );

// The name of an interrupt without regard to AH, or "unknown".
const char * get_interrupt_string_no_ah( uint8_t i );
