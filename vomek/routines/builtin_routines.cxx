#include "routines/builtin_routines.hxx"

#include "cpu/i8086.hxx"
#include "cpu/memory_map.hxx"
#include "host/moxtrace.hxx"

#include <cstring>

uint16_t g_int21_3f_seg = 0x60;
uint16_t g_int21_a_seg = 0x75;
uint16_t g_int21_1_seg = 0x7a;
uint16_t g_int21_8_seg = 0x7b;
uint16_t g_int16_0_seg = 0x81;
uint16_t g_console_break_seg = 0x84;

namespace
{
template <size_t N> void CopyRoutine( uint16_t segment, const uint8_t ( &code )[ N ] )
{
    memcpy( i8086::flat_address( segment, 0 ), code, N );
}
} // namespace

void InstallBuiltinRoutines()
{
    CopyRoutine( g_int21_3f_seg, int21_3f_code );
    CopyRoutine( g_int21_a_seg, int21_a_code );
    CopyRoutine( g_int21_1_seg, int21_1_code );
    CopyRoutine( g_int21_8_seg, int21_8_code );
    CopyRoutine( g_int16_0_seg, int16_0_code );
    CopyRoutine( g_console_break_seg, console_break_code );
    tracer.Trace( "machine code: 21_3f %04x, 21_a %04x, 21_1 %04x, 21_8 %04x, 16_0 %04x\n", g_int21_3f_seg, g_int21_a_seg,
                  g_int21_1_seg, g_int21_8_seg, g_int16_0_seg );
}

// The CPU still points at the 3-byte host trap; the routine returns just past it, which in a stub
// is the RETF 2 back to the program.
void invoke_assembler_routine( uint16_t segment )
{
    cpu.push( cpu.get_cs() );
    cpu.push( (uint16_t) ( cpu.get_ip() + 3 ) );
    cpu.set_cs( segment );
    cpu.set_ip( 0 );
}

bool CalledFromBuiltinRoutine()
{
    uint16_t cs = cpu.get_cs();
    if ( InterruptRoutineSegment == cs )
        cs = i8086::mword( cpu.get_ss(), (uint16_t) ( cpu.get_sp() + 2 ) ); // the stub's far return
    return cs >= MachineCodeSegment && cs < InterruptRoutineSegment;
}
