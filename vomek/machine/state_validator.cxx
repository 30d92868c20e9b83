// ValidateStateLooksOK (-j): after every instruction, CS:IP must lie in a DOS block or in the
// emulator's own routines, and SS:SP in a DOS block unless interrupts are off (a program
// switching stacks does so with interrupts disabled).

#include "arena/memory_arena.hxx"
#include "cpu/i8086.hxx"
#include "cpu/memory_map.hxx"
#include "host/moxtrace.hxx"
#include "host/tty_output.hxx"
#include "loader/dos_formats.hxx"
#include "machine/interrupt_dispatch.hxx"
#include "state/process_state.hxx"

#include <cstdio>

namespace
{
bool InsideAllocation( uint32_t linear, const DosAllocation & a )
{
    uint32_t start = (uint32_t) a.segment * 16;
    uint32_t end = (uint32_t) (uint16_t) ( a.segment + a.para_length ) * 16;
    return linear >= start && linear < end;
}

bool InsideAnyAllocation( uint32_t linear )
{
    for ( const DosAllocation & a : g_allocEntries )
        if ( InsideAllocation( linear, a ) )
            return true;
    return false;
}
} // namespace

void ValidateStateLooksOK()
{
    uint32_t code = i8086::flat_linear( cpu.get_cs(), cpu.get_ip() );
    uint32_t stack = i8086::flat_linear( cpu.get_ss(), cpu.get_sp() );
    bool codeOK = ( code >= SystemCodeLowLinear && code <= SystemCodeHighLinear ) || InsideAnyAllocation( code );

    if ( codeOK )
    {
        if ( InsideAnyAllocation( stack ) || !cpu.get_interrupt() )
            return;
        trace_all_allocations();
        cpu.trace_state();
        tracer.Trace( "curStack %04x\n", stack );
        i8086_hard_exit( "ERROR: stack pointer isn't in the app's memory\n" );
    }

    tracer.Trace( "validation error: cs:ip is out of range\n" );
    trace_all_allocations();
    cpu.trace_state();
    tracer.Trace( "vomekCodeLo %04x, vomekCodeHi %04x, curCode %04x\n", SystemCodeLowLinear, SystemCodeHighLinear, code );
    HostFlushStdout(); // what the program wrote comes before vomek's report
    fprintf( stderr, "vomekCodeLo %04x, vomekCodeHi %04x, curCode %04x\n", SystemCodeLowLinear, SystemCodeHighLinear, code );
    const DOSPSP * psp = reinterpret_cast<const DOSPSP *>( i8086::flat_address( g_currentPSP, 0 ) );
    tracer.Trace( "g_currentPSP %04x, parent psp %04x\n", g_currentPSP, psp->segParent );
    fprintf( stderr, "  cs %04x, ip %04x\n", cpu.get_cs(), cpu.get_ip() );
    for ( size_t i = 0; i < g_allocEntries.size(); i++ )
        fprintf( stderr, "  da %zd: process %04x, seg %04x, length %04x\n", i, g_allocEntries[ i ].seg_process,
                 g_allocEntries[ i ].segment, g_allocEntries[ i ].para_length );
    i8086_hard_exit( "ERROR: instruction pointer isn't in the OS or the app's memory\n" );
}
