#pragma once
// The small BIOS and DOS-adjacent services that the interrupt dispatcher answers itself.
// Each works on the CPU registers in place.

#include <cstdint>

void debug_interrupt_return( uint8_t interrupt ); // ints 01h, 03h and 04h
void bios_equipment();                            // int 11h
void bios_memory_size();                          // int 12h
void bios_serial_port();                          // int 14h
void bios_system_services();                      // int 15h
void bios_printer();                              // int 17h
void bios_time_of_day();                          // int 1Ah
void dos_control_c();                             // int 23h
[[noreturn]] void dos_critical_error();           // int 24h
void dos_idle();                                  // int 28h
void dos_multiplex();                             // int 2Fh

// The trace line of an interrupt that nothing serves.
void trace_unhandled_interrupt( uint8_t interrupt );
