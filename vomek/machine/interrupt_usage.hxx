#pragma once
// How often the program called each interrupt (and function), for the report at the end of a run.

#include <cstdint>
#include <vector>

struct IntCalled
{
    uint8_t i;  // interrupt
    uint16_t c; // AH, or FFFFh for interrupts counted without AH
    uint32_t calls;
};

extern std::vector<IntCalled> g_InterruptsCalled;

void TrackInterruptsCalled( uint8_t interrupt_num, uint8_t ah, bool ah_used );

// Orders by interrupt, then by AH.
bool compare_int_entries( const IntCalled & a, const IntCalled & b );
