#pragma once
// The A20 gate of an AT: system control port A (92h) and the output port of the keyboard
// controller (8042 command D1h writes it through port 60h, D0h reads it back there). Both
// show the one gate of the CPU in bit 1. Only an 80286 has the line: with an 8086 these
// ports are left to the rest of the PC, as on a PC/XT.

#include <cstdint>

// True, with the byte read, when the port read is the gate's; false leaves the port alone.
bool A20GateIn( uint16_t port, uint8_t & value );

// True when the byte written belongs to the gate.
bool A20GateOut( uint16_t port, uint8_t value );
