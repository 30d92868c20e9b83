// Weak stand-ins for the calls the CPU makes into its host, so that every program linking the
// CPU builds before the PC around it exists. The machine layer and the front end define the real
// ones, which replace these at link time; this file goes once they are all there.

#include "cpu/i8086.hxx"

#include <cstdio>
#include <cstdlib>

[[gnu::weak]] void i8086_invoke_syscall( uint8_t ) {}
[[gnu::weak]] uint8_t i8086_invoke_in_byte( uint16_t ) { return 0xFF; }
[[gnu::weak]] uint16_t i8086_invoke_in_word( uint16_t ) { return 0xFFFF; }
[[gnu::weak]] void i8086_invoke_out_byte( uint16_t, uint8_t ) {}
[[gnu::weak]] void i8086_invoke_out_word( uint16_t, uint16_t ) {}
[[gnu::weak]] void i8086_invoke_halt() { cpu.end_emulation(); }

[[gnu::weak]] void i8086_hard_exit( const char * message )
{
    std::fputs( message, stdout );
    std::exit( 1 );
}
