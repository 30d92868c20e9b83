#pragma once
// The built-in 8086 routines: services that must wait for a key run as ordinary 8086 code in
// the machine code segment, so timer and keyboard interrupts keep being served while they wait.
// Their bytes are assembled from routines/asm/*.asm at build time.

#include <cstdint>

// Segments of the built-in 8086 routines that wait for keys as ordinary code.
extern uint16_t g_int21_3f_seg;
extern uint16_t g_int21_a_seg;
extern uint16_t g_int21_1_seg;
extern uint16_t g_int21_8_seg;
extern uint16_t g_int16_0_seg;
extern uint16_t g_console_break_seg; // int 23h for a Ctrl-C read by a DOS console function

// The routines' bytes, each exactly the size of its slot.
extern const uint8_t int21_3f_code[ 328 ];     // console read (int 21h 3Fh), line buffer included
extern const uint8_t int21_a_code[ 72 ];       // buffered keyboard input (int 21h 0Ah)
extern const uint8_t int21_1_code[ 16 ];       // key with echo (int 21h 01h)
extern const uint8_t int21_8_code[ 88 ];       // character without echo (int 21h 08h)
extern const uint8_t int16_0_code[ 40 ];       // wait for a key and take it (int 16h 00h)
extern const uint8_t console_break_code[ 48 ]; // Ctrl-C in a console read: int 23h, then again

// Copies the routines to their segments.
void InstallBuiltinRoutines();

// Whether the CPU is in a built-in routine, or in an interrupt stub that one of them called.
bool CalledFromBuiltinRoutine();

// Continues the current interrupt stub in the routine at segment:0000, as a far call that
// returns to the stub's RETF 2.
void invoke_assembler_routine( uint16_t segment );
