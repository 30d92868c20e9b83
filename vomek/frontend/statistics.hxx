#pragma once

#include <cstdint>

// The -p report on standard output.
void PrintPerformanceStatistics( uint64_t elapsed_ms, uint64_t total_cycles, uint64_t clock_rate, int exit_code );
