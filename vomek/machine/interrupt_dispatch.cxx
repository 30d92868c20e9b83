// The host side of the interrupt stubs: the CPU calls i8086_invoke_syscall when a stub's host
// trap runs, with CS:IP still on the trap. A service that leaves CS:IP alone returns through the
// stub's RETF 2 with the flags it set.

#include "machine/interrupt_dispatch.hxx"

#include "bios/keyboard.hxx"
#include "bios/video.hxx"
#include "cpu/i8086.hxx"
#include "cpu/memory_map.hxx"
#include "dos/int21.hxx"
#include "dos/process.hxx"
#include "host/moxtrace.hxx"
#include "machine/bios_services.hxx"
#include "machine/interrupt_names.hxx"
#include "machine/interrupt_usage.hxx"
#include "routines/console_break.hxx"
#include "state/process_state.hxx"

bool InterruptHookedByApp( uint8_t n ) { return i8086::mword( 0, (uint16_t) ( n * 4 + 2 ) ) != InterruptRoutineSegment; }

namespace
{
// The key status poll flag survives only the calls a polling program makes in its loop.
bool KeepsKeyboardPollState( uint8_t interrupt, uint8_t ah )
{
    return ( 0x16 == interrupt && ( 0x01 == ah || 0x02 == ah || 0x11 == ah ) ) || 0x28 == interrupt ||
        ( 0x21 == interrupt && ( 0x0b == ah || ( 0x06 == ah && 0xff == cpu.dl() ) ) );
}

// Tested here: the call's many arguments cost more than the trace's own test.
void TraceCall( uint8_t interrupt, const char * name )
{
    if ( !tracer.IsEnabled() )
        return;
    tracer.Trace( "int %02x ip %04x ah %02x al %02x bx %04x cx %04x dx %04x di %04x si %04x ds %04x cs %04x ss %04x es %04x "
                  "bp %04x sp %04x %s\n",
                  interrupt, cpu.get_ip(), cpu.ah(), cpu.al(), cpu.get_bx(), cpu.get_cx(), cpu.get_dx(), cpu.get_di(),
                  cpu.get_si(), cpu.get_ds(), cpu.get_cs(), cpu.get_ss(), cpu.get_es(), cpu.get_bp(), cpu.get_sp(), name );
}
} // namespace

void i8086_invoke_syscall( uint8_t interrupt )
{
    uint8_t ah = cpu.ah();
    bool ah_used = false;
    const char * name = get_interrupt_string( interrupt, ah, ah_used );
    TraceCall( interrupt, name );
    TrackInterruptsCalled( interrupt, ah, ah_used );
    NoteInterruptCaller();

    cpu.set_interrupt( true ); // host services run with interrupts enabled
    if ( !KeepsKeyboardPollState( interrupt, ah ) )
        g_int16_1_loop = false;

    switch ( interrupt )
    {
        case 0x00: tracer.Trace( "    divide by zero interrupt 0\n" ); break;
        case 0x01:
        case 0x03:
        case 0x04: debug_interrupt_return( interrupt ); break;
        case 0x09:
            consume_keyboard();
            g_int9_pending = false;
            break;
        case 0x10: handle_int_10( ah ); break;
        case 0x11: bios_equipment(); break;
        case 0x12: bios_memory_size(); break;
        case 0x14: bios_serial_port(); break;
        case 0x15: bios_system_services(); break;
        case 0x16: handle_int_16( ah ); break;
        case 0x17: bios_printer(); break;
        case 0x1a: bios_time_of_day(); break;
        case 0x20:
            cpu.set_al( 0 );
            HandleAppExit();
            break;
        case 0x21: handle_int_21( ah ); break;
        case 0x22: HandleAppExit(); break;
        case 0x23: dos_control_c(); break;
        case 0x24: dos_critical_error();
        case 0x28: dos_idle(); break;
        case 0x2a: cpu.set_ah( 0 ); break; // no network
        case 0x2f: dos_multiplex(); break;
        case 0x33: cpu.set_ax( 0 ); break; // no mouse
        default: trace_unhandled_interrupt( interrupt ); break;
    }
}

// An idle loop of STI, HLT waits for the program's own timer or keyboard handler, as on a PC;
// with no interrupt that could come to the program, HLT is how it stops the machine.
bool TimerVectorsHooked() { return InterruptHookedByApp( 0x08 ) || InterruptHookedByApp( 0x1c ); }

void i8086_invoke_halt()
{
    bool timerHooked = TimerVectorsHooked();
    if ( cpu.get_interrupt() && ( timerHooked || InterruptHookedByApp( 0x09 ) ) )
    {
        // Waiting for a key alone, with none to come, would be waiting for ever.
        if ( !timerHooked )
            EndRunIfNoKeyCanCome();
        tracer.Trace( "  hlt at %04x:%04x waits for an interrupt\n", cpu.get_cs(), cpu.get_ip() );
        cpu.set_ip( (uint16_t) ( cpu.get_ip() + 1 ) ); // the interrupt returns past the HLT
        g_waitingInHlt = true;
        return;
    }
    g_haltExecution = true;
    cpu.end_emulation();
}
