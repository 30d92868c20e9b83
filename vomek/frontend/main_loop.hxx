#pragma once

#include "host/mox_cycle.hxx"

#include <cstdint>

// Drives the CPU in batches until the machine halts, raising the timer, keyboard and Ctrl-C
// interrupts a PC would raise. Returns the total number of cycles executed.
uint64_t RunMainLoop( CPUCycleDelay & throttle );
