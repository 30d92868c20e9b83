// Run-state handling, interrupts, the host trap, single-stepping and the fatal stops.

#include "cpu/operands.hxx"
#include "host/moxtrace.hxx"

#include <cstdio>

namespace
{
// The host trap is honoured only inside the first 4 KB, where the interrupt stubs live.
constexpr uint32_t HostTrapLimit = 0x1000;
} // namespace

bool i8086::handle_state()
{
    uint32_t state = g_State.load();
    if ( state & stateEndEmulation )
    {
        g_State.fetch_and( ~stateEndEmulation );
        return true;
    }
    if ( ( state & stateExitEmulateEarly ) && NoPrefix == prefix_segment_override &&
         NoPrefix == prefix_repeat_opcode )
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

void i8086::software_interrupt( uint8_t vector, uint8_t instruction_length )
{
    op_interrupt( vector, instruction_length );
    _bc = 0;
}

void i8086::divide_error() { software_interrupt( 0, _bc ); }

void i8086::int_imm()
{
    _bc = 2;
    if ( i8086_interrupt_syscall == _b1 && fSyscallEnabled && wrapped_linear( cs, ip ) < HostTrapLimit )
        host_trap();
    else
        software_interrupt( _b1, 2 );
}

// INT 69h followed by the interrupt number: the host serves the interrupt on the registers.
void i8086::host_trap()
{
    uint16_t old_cs = cs, old_ip = ip;
    i8086_invoke_syscall( _pcode[ 2 ] );
    if ( old_cs == cs && old_ip == ip )
    {
        _bc = 3;
        reset_disassembler();
    }
    else
    {
        tracer.Trace( "after a syscall, old cs::ip %02x::%02x. new cs::ip %02x::%02x.\n", old_cs, old_ip, cs, ip );
        _bc = 0;
    }
}

// IRET is the only instruction that arms single-stepping: the instruction it returns to runs
// before the first trap when TF was clear before.
void i8086::iret()
{
    bool trap_before = fTrap;
    uint16_t target_ip = pop();
    uint16_t target_cs = pop();
    set_flags( pop() );
    jump_far( target_cs, target_ip );
    if ( fTrap )
    {
        g_State.fetch_or( stateTrapSet );
        if ( !trap_before )
            fIgnoreTrap = true;
    }
}

void i8086::unhandled_instruction()
{
    decode_modrm();
    reset_disassembler();
    trace_state();
    char message[ 160 ];
    std::snprintf( message, sizeof message,
                   "unhandled 8086 instruction %02x %02x %02x, _mod %02x, _reg %02x, _rm %02x, isword %d, toreg %d, seg %02x\n",
                   _pcode[ 0 ], _pcode[ 1 ], _pcode[ 2 ], _mod, _reg, _rm, isword(), toreg(),
                   prefix_segment_override );
    i8086_hard_exit( message );
}

// Nothing a program wants lives at 0000:0000 (the divide-error vector): running there means it
// jumped through a null pointer or an unset vector.
void i8086::execution_reached_zero()
{
    tracer.Trace( "probable app bug: execution reached cs:ip 0000:0000\n" );
    i8086_hard_exit( "fatal error: execution reached 0:0\n" );
}
