#pragma once

#include <cstdint>

// True when the program has pointed vector n somewhere other than its stub.
bool InterruptHookedByApp( uint8_t n );

// Writes the sorted interrupt usage table to the trace log (end of run).
void TraceInterruptUsage();

// The -j check after every instruction: ends the run when CS:IP or SS:SP are implausible.
void ValidateStateLooksOK();
