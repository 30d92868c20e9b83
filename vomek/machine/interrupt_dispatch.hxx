#pragma once

#include <cstdint>

// True when the program has pointed vector n somewhere other than its stub.
bool InterruptHookedByApp( uint8_t n );
// Whether the program takes the timer: vector 08h or 1Ch of its own.
bool TimerVectorsHooked();

// Writes the sorted interrupt usage table to the trace log (end of run).
void TraceInterruptUsage();

// The -j check after every instruction: ends the run when CS:IP or SS:SP are implausible.
void ValidateStateLooksOK();
