#pragma once

#include "host/control_event.hxx"

#include <cstdint>

// BIOS ticks since the run started.
uint32_t GetBiosDailyTimer();

// The idle point of programs that poll: sleep a little unless a key or an interrupt is due.
void SleepAndScheduleInterruptCheck();

// The idle point of a CPU halted until its next interrupt: sleep until the next tick or a
// key, unless a key or Ctrl-C is due already.
void SleepUntilNextTickOrKey();

// Console control handler: counts a Ctrl-C press for the main loop (type 0); other types are
// left to the host's default handling (false).
bool ControlHandlerProc( int fdwCtrlType );
