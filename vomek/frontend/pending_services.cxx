// Stand-ins for the parts of the emulated PC that are not built yet: the machine layout and
// loader, and the DOS services. Each goes when its real definition arrives.

#include "cpu/i8086.hxx"
#include "frontend/globals.hxx"
#include "host/moxtrace.hxx"
#include "dos/int21.hxx"
#include "dos/process.hxx"
#include "machine/builtin_routines.hxx"
#include "machine/interrupt_dispatch.hxx"
#include "machine/loader.hxx"
#include "machine/machine_layout.hxx"
#include "machine/memory_map.hxx"

#include <cstdio>

// Machine layout, dispatch and loader.
bool g_IsIntelC45App = false;

void InitializeMachineLayout() {}

bool InterruptHookedByApp( uint8_t n )
{
    return i8086::mword( 0, (uint16_t) ( n * 4 + 2 ) ) != InterruptRoutineSegment;
}

void TraceInterruptUsage() {}
void ValidateStateLooksOK() {}

uint16_t AllocateEnvironment( uint16_t, const char *, const char * ) { return AppSegment; }

uint16_t LoadBinary( const char * acApp, const char *, uint8_t, uint16_t, bool, uint16_t *, uint16_t *, uint16_t *,
                     uint16_t *, bool )
{
    // Only enough to run a .COM image that computes and halts: the loader proper builds the PSP,
    // reads MZ headers and takes memory from the DOS arena.
    FILE * fp = fopen( acApp, "rb" );
    if ( !fp )
        return 0;
    size_t got = fread( i8086::flat_address( AppSegment, 0x100 ), 1, 0xff00, fp );
    fclose( fp );
    if ( 0 == got )
        return 0;
    cpu.set_cs( AppSegment );
    cpu.set_ds( AppSegment );
    cpu.set_es( AppSegment );
    cpu.set_ss( AppSegment );
    cpu.set_sp( 0xfffe );
    cpu.set_ip( 0x100 );
    return AppSegment;
}

uint16_t g_int21_3f_seg = 0x60, g_int21_a_seg = 0x75, g_int21_1_seg = 0x7a, g_int21_8_seg = 0x7b, g_int16_0_seg = 0x81;
void invoke_assembler_routine( uint16_t ) {}

void i8086_invoke_halt()
{
    g_haltExecution = true;
    cpu.end_emulation();
}

// DOS services.
void handle_int_21( uint8_t ) {}
void HandleAppExit() { g_haltExecution = true; cpu.end_emulation(); }
