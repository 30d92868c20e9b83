// Port I/O with just enough behaviour for the polling loops of DOS programs, the BIOS tick
// count, the idle point and the interrupt-key handler.

#include "bios/ports_timer.hxx"

#include "bios/a20_gate.hxx"
#include "bios/kbd_buffer.hxx"
#include "bios/keyboard.hxx"
#include "cpu/i8086.hxx"
#include "host/coarse_clock.hxx"
#include "host/mox_con.hxx"
#include "host/moxtrace.hxx"
#include "state/process_state.hxx"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace
{
constexpr int64_t NanosecondsPerTick = 54'925'100;

uint8_t port40 = 0x00;
uint8_t cga_status = 0x09;
uint8_t monochrome_status = 0x80;
} // namespace

uint8_t i8086_invoke_in_byte( uint16_t port )
{
    if ( uint8_t gate; A20GateIn( port, gate ) )
        return gate;
    switch ( port )
    {
        case 0x40: return port40--; // a timer that counts down: 00h, FFh, FEh ...
        case 0x60:
        {
            tracer.Trace( "  invoke_in_byte port 60 keyboard data\n" );
            uint8_t asciiChar, scancode;
            if ( !peek_keyboard( asciiChar, scancode ) )
                return 0x80;
            // A release code: the key stays in the buffer for int 16h.
            uint8_t released = scancode | 0x80;
            tracer.Trace( "  invoke_in_byte, port %02x peeked a character and is returning scancode %02x\n", port, released );
            return released;
        }
        case 0x3ba: monochrome_status = (uint8_t) ( monochrome_status + 0x80 ); return monochrome_status;
        case 0x3d5: return 0;
        case 0x3da:
            // Display-enable and vertical-retrace toggle together, so retrace waits see both edges.
            cga_status ^= 0x09;
            return cga_status;
        default: tracer.Trace( "  invoke_in_byte, port %02x returning 0\n", port ); return 0;
    }
}

uint16_t i8086_invoke_in_word( uint16_t port )
{
    tracer.Trace( "invoke_in_word port %#x\n", port );
    return 0;
}

void i8086_invoke_out_byte( uint16_t port, uint8_t value )
{
    tracer.Trace( "invoke_out_byte port %#x, val %#x\n", port, value );
    if ( A20GateOut( port, value ) )
        return;
    if ( 0x20 == port && 0x20 == value )
        g_int9_pending = false; // end of interrupt: the next keyboard interrupt may come
}

void i8086_invoke_out_word( uint16_t port, uint16_t value )
{
    tracer.Trace( "invoke_out_word port %#x, val %#x\n", port, value );
}

namespace
{
// The coarse clock may still read a moment before the start.
int64_t NanosecondsSinceStart()
{
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>( CoarseSteadyNow() - g_tAppStart ).count();
    return ns < 0 ? 0 : ns;
}
} // namespace

uint32_t GetBiosDailyTimer() { return (uint32_t) ( NanosecondsSinceStart() / NanosecondsPerTick ); }

namespace
{
// Rounded up, so that a wait ends past the tick rather than just before it.
uint32_t MillisecondsToNextTick()
{
    return (uint32_t) ( ( NanosecondsPerTick - NanosecondsSinceStart() % NanosecondsPerTick ) / 1'000'000 + 1 );
}

std::atomic<bool> s_tickThreadRuns { false };
std::atomic<uint32_t> s_ticks { 0 };

// The thread and the loop's own reads may come in either order.
uint32_t AdvanceTicks( uint32_t ticks )
{
    uint32_t seen = s_ticks.load( std::memory_order_relaxed );
    while ( ticks > seen && !s_ticks.compare_exchange_weak( seen, ticks, std::memory_order_relaxed ) )
        ;
    return std::max( ticks, seen );
}

void TickThreadProc( CHostEvent * stop )
{
    do
        AdvanceTicks( GetBiosDailyTimer() );
    while ( !stop->Wait( MillisecondsToNextTick() ) );
}
} // namespace

BiosTickThread::BiosTickThread() : thread_( TickThreadProc ) { s_tickThreadRuns = true; }

BiosTickThread::~BiosTickThread()
{
    s_tickThreadRuns = false;
    thread_.EndThread();
    s_ticks.store( 0, std::memory_order_relaxed ); // the next run counts from 0 again
}

uint32_t BiosTicksForMainLoop( bool read_clock )
{
    if ( read_clock || !s_tickThreadRuns.load( std::memory_order_relaxed ) )
        return AdvanceTicks( GetBiosDailyTimer() );
    return s_ticks.load( std::memory_order_relaxed );
}

void SleepUntilNextTickOrKey()
{
    if ( g_UseOneThread && throttled_kbhit() )
        g_KbdPeekAvailable = true;
    if ( g_SendControlCInt || ( g_KbdPeekAvailable && !g_int9_pending ) )
        return;
    uint32_t ms = MillisecondsToNextTick();
    tracer.Trace( "  sleeping in hlt for up to %u ms\n", ms );
    g_heventKeyStroke.Wait( ms );
}

void SleepAndScheduleInterruptCheck()
{
    if ( g_UseOneThread && throttled_kbhit() )
        g_KbdPeekAvailable = true;

    // In tty mode nothing is drawn from video memory, so only 80xN mode can have a screen to draw.
    bool drawingDue = g_use80xRowsMode && DisplayUpdateRequired();
    if ( CKbdBuffer().IsEmpty() && !drawingDue && !g_KbdPeekAvailable )
    {
        tracer.Trace( "  sleeping in SleepAndScheduleInterruptCheck. g_KbdPeekAvailable %d\n", (int) g_KbdPeekAvailable.load() );
        bool signalled = g_heventKeyStroke.Wait( 1 );
        tracer.Trace( "  sleep woke up due to %s\n", signalled ? "keystroke event signaled" : "timeout" );
    }
    cpu.exit_emulate_early();
}

bool ControlHandlerProc( int fdwCtrlType )
{
    if ( ControlCEvent != fdwCtrlType )
        return false;
    tracer.Trace( "ControlHandlerProc is incrementing the ^c count\n " );
    g_injectedControlC++;
    g_SendControlCInt = true;
    return true;
}
