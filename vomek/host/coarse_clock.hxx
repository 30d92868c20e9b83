#pragma once
// The monotonic clock at the resolution of the kernel's timer tick (a few milliseconds), read
// without asking the hardware: a quarter of the cost of steady_clock::now(). The main loop
// reads the time after every batch of 2000 cycles, and for the BIOS tick count (18.2 Hz) and
// the screen refresh (5 Hz) this resolution is plenty.

#include <chrono>

// Comparable with steady_clock time points, which count the same clock; may lag
// steady_clock::now() by up to its resolution.
std::chrono::steady_clock::time_point CoarseSteadyNow();
