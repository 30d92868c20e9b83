// The bench the vectors were recorded on: every port reads FFh, writes go nowhere, and a fatal
// stop of the CPU ends only the test that caused it.

#include "cpu/i8086.hxx"

#include <stdexcept>

void i8086_invoke_syscall( uint8_t ) {}
uint8_t i8086_invoke_in_byte( uint16_t ) { return 0xFF; }
uint16_t i8086_invoke_in_word( uint16_t ) { return 0xFFFF; }
void i8086_invoke_out_byte( uint16_t, uint8_t ) {}
void i8086_invoke_out_word( uint16_t, uint16_t ) {}
void i8086_invoke_halt() {}
void i8086_hard_exit( const char * message ) { throw std::runtime_error( message ); }
