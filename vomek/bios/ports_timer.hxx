#pragma once

#include "host/control_event.hxx"
#include "host/mox_thrd.hxx"

#include <cstdint>

// BIOS ticks since the run started.
uint32_t GetBiosDailyTimer();

// Advances a copy of the BIOS tick count at each tick from a thread of its own while it lives.
// The main loop stores the count after every batch, and a read of even the coarse clock costs
// about as much as a short batch of translated code.
class BiosTickThread
{
public:
    BiosTickThread();
    ~BiosTickThread();
    BiosTickThread( const BiosTickThread & ) = delete;
    BiosTickThread & operator=( const BiosTickThread & ) = delete;

private:
    CSimpleThread thread_;
};

// The tick count the main loop stores: the thread's copy while one lives, unless `read_clock`
// (as while the CPU waits in HLT for the next tick). It never goes back.
uint32_t BiosTicksForMainLoop( bool read_clock );

// The idle point of programs that poll: sleep a little unless a key or an interrupt is due.
void SleepAndScheduleInterruptCheck();

// The idle point of a CPU halted until its next interrupt: sleep until the next tick or a
// key, unless a key or Ctrl-C is due already.
void SleepUntilNextTickOrKey();

// Console control handler: counts a Ctrl-C press for the main loop (type 0); other types are
// left to the host's default handling (false).
bool ControlHandlerProc( int fdwCtrlType );
