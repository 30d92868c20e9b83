#include "machine/bios_services.hxx"

#include "bios/keyboard.hxx"
#include "bios/ports_timer.hxx"
#include "cpu/i8086.hxx"
#include "dos/int21.hxx"
#include "dos/process.hxx"
#include "host/mox_con.hxx"
#include "host/mox_os.hxx"
#include "host/moxtrace.hxx"
#include "host/name_match.hxx"
#include "host/tty_output.hxx"
#include "state/process_state.hxx"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace
{
uint8_t ToBCD( int value ) { return (uint8_t) ( ( ( value / 10 ) << 4 ) | ( value % 10 ) ); }

// A program that gives up its time slice: show what it drew, then idle until something happens.
void ReleaseTimeSlice()
{
    if ( g_use80xRowsMode )
        UpdateDisplay();
    SleepAndScheduleInterruptCheck();
}

// Int 1Ah 00h counts 18.206 ticks per second from host milliseconds, independently of the tick
// count the main loop keeps at 0040:006C.
constexpr uint64_t TicksPerThousandSeconds = 18206;
} // namespace

// DOS points the single-step, breakpoint and overflow vectors at an IRET, so a program that
// leaves them alone goes on after its INT 1, INT 3 or INTO with the flags it had.
void debug_interrupt_return( uint8_t interrupt )
{
    cpu.iret();
    tracer.Trace( "    interrupt %02x returns to %04x:%04x, as DOS's default handler does\n", interrupt, cpu.get_cs(),
                  cpu.get_ip() );
}

void bios_equipment() { cpu.set_ax( 0x002c ); } // 80x25 colour, whatever 0040:0010 says

void bios_memory_size() { cpu.set_ax( 640 ); }

void bios_serial_port()
{
    tracer.Trace( "serial I/O interrupt\n" );
    if ( 1 == cpu.ah() )
        return;
    if ( 2 == cpu.ah() )
    {
        unsigned char ch = 0;
        size_t got = fread( &ch, 1, 1, stdin );
        tracer.Trace( "  result of read: %d, ch %02x = '%c'\n", (int) got, ch, isprint( ch ) ? ch : ' ' );
        if ( 1 == got )
        {
            cpu.set_al( ch );
            cpu.set_ah( 0 );
        }
        else
        {
            cpu.set_al( 0 );
            cpu.set_ah( 0x87 );
        }
        return;
    }
    tracer.Trace( "  unhandled serial I/O command AH %#02x\n", cpu.ah() );
}

void bios_system_services()
{
    uint16_t ax = cpu.get_ax();
    if ( 0x101a == ax || 0x1025 == ax )
        return;
    if ( 0x1000 == ax )
        ReleaseTimeSlice();
    else
        tracer.Trace( "UNHANDLED int 0x15 ax %04x\n", ax );
}

void bios_printer()
{
    if ( 2 == cpu.ah() )
        cpu.set_ah( 0 );
}

void bios_time_of_day()
{
    if ( 0 == cpu.ah() )
    {
        uint64_t elapsed_ms = HostMillisecondsSinceBoot() - g_msAtStart;
        uint32_t ticks = (uint32_t) ( elapsed_ms * TicksPerThousandSeconds / 1'000'000 );
        cpu.set_cx( (uint16_t) ( ticks >> 16 ) );
        cpu.set_dx( (uint16_t) ticks );
        cpu.set_al( 0 );
        tracer.Trace( "  real time %u ticks = %u : %u : %u : %u\n", ticks, ( ticks >> 24 ) & 0xff, ( ticks >> 16 ) & 0xff,
                      ( ticks >> 8 ) & 0xff, ticks & 0xff );
    }
    else if ( 2 == cpu.ah() )
    {
        time_t now = time( nullptr );
        const tm * local = localtime( &now );
        cpu.set_carry( false );
        cpu.set_ch( ToBCD( local->tm_hour ) );
        cpu.set_cl( ToBCD( local->tm_min ) );
        cpu.set_dh( ToBCD( local->tm_sec ) );
        cpu.set_dl( 0 );
    }
    else
    {
        tracer.Trace( "  unimplemented interrupt 1a function %u\n", cpu.ah() );
        trace_unhandled_interrupt( 0x1a );
    }
}

void dos_control_c()
{
    printf( "^C" );
    HostFlushStdout();
    cpu.set_al( 4 );
    HandleAppExit();
}

void dos_critical_error()
{
    printf( "Abort, Retry, Ignore?\n" );
    i8086_hard_exit( "Abort, Retry, Ignore?\n" );
}

// Turbo C polls int 28h while it compiles; idling then would slow every build down.
void dos_idle()
{
    static const char * const compilerFiles[] = { ".obj", ".c", ".h", ".exe", ".lib" };
    if ( EndsWithIgnoringCase( g_acApp, "TC.EXE" ) )
    {
        for ( const char * suffix : compilerFiles )
        {
            if ( AnyOpenFileNameEndsWith( suffix ) )
            {
                g_int16_1_loop = false;
                return;
            }
        }
    }
    SleepAndScheduleInterruptCheck();
}

// DPMI installation check (1687h): AX is left non-zero, which tells the program that no DPMI
// host is present; claiming one without an entry point would send it to a null far pointer.
void dos_multiplex()
{
    uint16_t ax = cpu.get_ax();
    if ( 0x1680 == ax )
    {
        ReleaseTimeSlice();
        cpu.set_al( 1 );
    }
    else if ( 0x97 == cpu.ah() || 0x98 == cpu.ah() || 0x1687 == ax )
        return;
    else
        cpu.set_al( 1 );
}

void trace_unhandled_interrupt( uint8_t interrupt )
{
    tracer.Trace( "UNHANDLED pc interrupt: %02u == %#x, ah: %02u == %#x, al: %02u == %#x\n", interrupt, interrupt, cpu.ah(),
                  cpu.ah(), cpu.al(), cpu.al() );
}
