#pragma once

#include <cstdint>

// Segments of the built-in 8086 routines that wait for keys as ordinary code.
extern uint16_t g_int21_3f_seg;
extern uint16_t g_int21_a_seg;
extern uint16_t g_int21_1_seg;
extern uint16_t g_int21_8_seg;
extern uint16_t g_int16_0_seg;

// Continues the current interrupt stub in the routine at segment:0000, as a far call that
// returns to the stub's RETF 2.
void invoke_assembler_routine( uint16_t segment );
