#include "routines/console_break.hxx"

#include "cpu/i8086.hxx"
#include "host/moxtrace.hxx"
#include "routines/builtin_routines.hxx"

namespace
{
struct CallerRegisters
{
    uint16_t ax, bx, cx, dx, si, di, bp, ds, es, ss, sp;
};

bool s_active = false;
CallerRegisters s_caller {};
} // namespace

void BeginConsoleRead()
{
    s_caller = { cpu.get_ax(), cpu.get_bx(), cpu.get_cx(), cpu.get_dx(), cpu.get_si(), cpu.get_di(),
                 cpu.get_bp(), cpu.get_ds(), cpu.get_es(), cpu.get_ss(), cpu.get_sp() };
    s_active = true;
}

void NoteInterruptCaller()
{
    if ( !CalledFromBuiltinRoutine() )
        s_active = false;
}

// The read's routines run below the INT 21h frame, so a call at or above it is a later one.
bool ConsoleReadInProgress() { return s_active && cpu.get_ss() == s_caller.ss && cpu.get_sp() < s_caller.sp; }

void RaiseConsoleBreak()
{
    tracer.Trace( "  control-c read by a console function; raising int 23h\n" );
    s_active = false;
    cpu.set_ax( s_caller.ax );
    cpu.set_bx( s_caller.bx );
    cpu.set_cx( s_caller.cx );
    cpu.set_dx( s_caller.dx );
    cpu.set_si( s_caller.si );
    cpu.set_di( s_caller.di );
    cpu.set_bp( s_caller.bp );
    cpu.set_ds( s_caller.ds );
    cpu.set_es( s_caller.es );
    cpu.set_sp( s_caller.sp );
    cpu.set_cs( g_console_break_seg );
    cpu.set_ip( 0 );
}
