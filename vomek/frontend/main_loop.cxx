#include "frontend/main_loop.hxx"

#include "bios/keyboard.hxx"
#include "bios/ports_timer.hxx"
#include "cpu/i8086.hxx"
#include "cpu/memory_map.hxx"
#include "host/coarse_clock.hxx"
#include "host/console_input.hxx"
#include "host/mox_con.hxx"
#include "host/mox_durat.hxx"
#include "host/moxtrace.hxx"
#include "loader/loader.hxx"
#include "machine/interrupt_dispatch.hxx"
#include "routines/console_break.hxx"
#include "state/process_state.hxx"

#include <algorithm>
#include <chrono>
#include <memory>

namespace
{
constexpr uint64_t BatchCycles = 2000;
constexpr int64_t DisplayRefreshNs = 199'999'999;

uint8_t * TickCountAddress() { return i8086::flat_address( BiosDataSegment, BiosOffsetTickCount ); }

uint32_t ReadTickCount()
{
    const uint8_t * p = TickCountAddress();
    return (uint32_t) p[ 0 ] | ( (uint32_t) p[ 1 ] << 8 ) | ( (uint32_t) p[ 2 ] << 16 ) | ( (uint32_t) p[ 3 ] << 24 );
}

void StoreTickCount( bool read_clock )
{
    uint32_t ticks = BiosTicksForMainLoop( read_clock );
    uint8_t * p = TickCountAddress();
    for ( int i = 0; i < 4; i++ )
        p[ i ] = (uint8_t) ( ticks >> ( 8 * i ) );
}

class InterruptScheduler
{
public:
    // Raises at most one hardware interrupt: Ctrl-C, then keyboard, then timer; true if it did.
    bool SchedulePass( uint64_t total_cycles )
    {
        if ( !cpu.get_interrupt() || cpu.get_trap() )
        {
            if ( g_KbdPeekAvailable )
                tracer.Trace( "can't schedule a keyboard int 9 because interrupts are disabled!\n" );
            return false;
        }

        if ( g_UseOneThread && throttled_kbhit() )
            g_KbdPeekAvailable = true;

        if ( g_SendControlCInt )
        {
            g_SendControlCInt = false;
            // A console read that checks for Ctrl-C raises int 23h itself when it takes the key.
            // Raised here, the press is used up: no 03h key is left for a later read to raise it
            // again. A press that has become a key in the BIOS buffer already is that key's.
            if ( ConsoleReadInProgress() || !TakeControlCPress() )
                return false;
            tracer.Trace( "scheduling an int x23 -- control C\n" );
            cpu.external_interrupt( 0x23 );
            return true;
        }

        // A byte of redirected input becomes a key when the program asks for one; only a program
        // with a keyboard handler of its own waits for the interrupt instead. Moved into the BIOS
        // buffer unasked, it would be out of its place for a program that reads standard input
        // by handle and moves about in it.
        if ( g_KbdPeekAvailable && !HostKeysFromTerminal() && !InterruptHookedByApp( 0x09 ) )
            g_KbdPeekAvailable = false;
        if ( g_KbdPeekAvailable && !g_int9_pending )
        {
            tracer.Trace( "%llu main loop: scheduling an int 9 -- keyboard\n", (unsigned long long) time_since_last() );
            cpu.external_interrupt( 9 );
            g_int9_pending = true;
            g_KbdPeekAvailable = false;
            return true;
        }

        uint32_t tick = ReadTickCount();
        if ( tick == lastTimerTick || !TimerVectorsHooked() || g_IsIntelC45App )
            return false;
        tracer.Trace( "scheduling an int 8 -- timer, daily timer: %#x, total_cycles %llu\n", tick,
                      (unsigned long long) total_cycles );
        cpu.external_interrupt( 8 );
        lastTimerTick = tick;
        return true;
    }

private:
    uint32_t lastTimerTick = 0;
};

// A CPU halted until its next interrupt goes on after the HLT with the next interrupt, or with
// the next tick even where the program does not take the timer (a PC's own tick handler
// returns to it then too), so that a program may also watch the tick count in its idle loop.
class HaltedCpu
{
public:
    void Begin() { haltTick = ReadTickCount(); }

    void Pass( bool interruptRaised )
    {
        if ( interruptRaised || ReadTickCount() != haltTick )
            g_waitingInHlt = false;
        else
            SleepUntilNextTickOrKey();
    }

private:
    uint32_t haltTick = 0;
};

class DisplayRefresher
{
public:
    void Pass()
    {
        if ( !g_use80xRowsMode )
            return;
        auto now = CoarseSteadyNow();
        if ( !started )
        {
            started = true;
            last = now;
            return;
        }
        if ( std::chrono::duration_cast<std::chrono::nanoseconds>( now - last ).count() > DisplayRefreshNs )
        {
            last = now;
            UpdateDisplay();
        }
    }

private:
    bool started = false;
    std::chrono::steady_clock::time_point last;
};
} // namespace

uint64_t RunMainLoop( CPUCycleDelay & throttle )
{
    uint64_t total_cycles = 0;
    InterruptScheduler scheduler;
    DisplayRefresher display;
    HaltedCpu halted;
    std::unique_ptr<BiosTickThread> ticks;
    if ( !g_UseOneThread )
        ticks = std::make_unique<BiosTickThread>();

    for ( ;; )
    {
        if ( !g_waitingInHlt )
        {
            uint64_t budget = g_validateState ? 1 : BatchCycles;
            uint64_t spent = cpu.emulate( budget );
            total_cycles += spent;
            // A program that ran a whole batch since its last key status poll was working, not
            // only waiting for a key.
            if ( spent >= budget )
                g_int16_1_loop = false;
            if ( g_waitingInHlt )
                halted.Begin();
        }
        if ( g_haltExecution )
            break;
        if ( g_validateState )
            ValidateStateLooksOK();
        throttle.Delay( total_cycles );
        display.Pass();
        // Waiting for the next tick, the CPU wants it as soon as the clock shows it.
        StoreTickCount( g_waitingInHlt );
        bool interruptRaised = scheduler.SchedulePass( total_cycles );
        if ( g_waitingInHlt )
        {
            halted.Pass( interruptRaised );
            // The time halted counts as cycles, so that the throttle does not make up for it by
            // running the program flat out afterwards.
            total_cycles = std::max( total_cycles, throttle.CyclesOfElapsedTime() );
        }
    }
    return total_cycles;
}
