// Run-state handling, interrupts, the host trap, single-stepping and the fatal stops.

#include "cpu/operands.hxx"
#include "host/moxtrace.hxx"

#include <cstdio>

bool i8086::handle_state()
{
    uint32_t state = g_State.load();
    if ( state & stateEndEmulation )
    {
        g_State.fetch_and( ~stateEndEmulation );
        return true;
    }
    if ( ( state & stateExitEmulateEarly ) && NoPrefix == prefix_segment_override && NoPrefix == prefix_repeat_opcode )
    {
        g_State.fetch_and( ~stateExitEmulateEarly );
        return true;
    }
    if ( state & stateTraceInstructions )
        trace_state();
    if ( state & stateTrapSet )
    {
        if ( fIgnoreTrap )
            fIgnoreTrap = false;
        else
        {
            g_State.fetch_and( ~stateTrapSet );
            // A POPF may have cleared TF since the IRET armed the trap: then no trap is taken.
            if ( fTrap )
                op_interrupt( 1, 0 );
        }
    }
    return false;
}

// INT 69h followed by the interrupt number: the host serves the interrupt on the registers.
bool i8086::host_trap( uint8_t interrupt )
{
    uint16_t old_cs = cs, old_ip = ip;
    i8086_invoke_syscall( interrupt );
    if ( old_cs == cs && old_ip == ip )
    {
        reset_disassembler();
        return true;
    }
    tracer.Trace( "after a syscall, old cs::ip %02x::%02x. new cs::ip %02x::%02x.\n", old_cs, old_ip, cs, ip );
    return false;
}

bool i8086::translated_host_trap( uint16_t trap_ip )
{
    cpu.ip = trap_ip;
    if ( !cpu.host_trap( mbyte( cpu.cs, static_cast<uint16_t>( trap_ip + 2 ) ) ) )
        return false;
    cpu.ip = static_cast<uint16_t>( trap_ip + 3 );
    return 0 == g_State.load( std::memory_order_relaxed );
}

// IRET is the only instruction that arms single-stepping: the instruction it returns to runs
// before the first trap when TF was clear before.
void i8086::iret()
{
    bool trap_before = fTrap;
    uint16_t target_ip = pop();
    uint16_t target_cs = pop();
    set_flags( pop() );
    cs = target_cs;
    ip = target_ip;
    if ( fTrap )
    {
        g_State.fetch_or( stateTrapSet );
        if ( !trap_before )
            fIgnoreTrap = true;
    }
}

void i8086::unhandled_instruction( const uint8_t * pcode, uint16_t instruction_ip )
{
    ip = instruction_ip;                 // the trace shows the instruction's own address
    LoopState<CpuModel::I8086> state {}; // translated code is 8086 code
    state._pcode = pcode;
    reset_disassembler();
    trace_state();
    char message[ 160 ];
    std::snprintf( message, sizeof message,
                   "unhandled 8086 instruction %02x %02x %02x, _mod %02x, _reg %02x, _rm %02x, isword %d, toreg %d, seg %02x\n",
                   state._pcode[ 0 ], state._pcode[ 1 ], state._pcode[ 2 ], state.mod(), state.reg(), state.rm(), state.isword(),
                   state.toreg(), prefix_segment_override );
    i8086_hard_exit( message );
}

// Nothing a program wants lives at 0000:0000 (the divide-error vector): running there means it
// jumped through a null pointer or an unset vector.
void i8086::execution_reached_zero()
{
    tracer.Trace( "probable app bug: execution reached cs:ip 0000:0000\n" );
    i8086_hard_exit( "fatal error: execution reached 0:0\n" );
}
