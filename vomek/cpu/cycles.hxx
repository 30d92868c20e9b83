#pragma once
// Base clock cycles of each first opcode byte, prefixes included; the address computation and
// the instructions add their extras on top. This is the system's own timing model, which drives
// the speed throttle and the timer, not the published 8086 table.

#include <cstdint>

// clang-format off: a row for each high nibble of the opcode, a column for each low one
inline constexpr uint8_t i8086_cycles[ 256 ] = {
    /* 0x */ 3,  3,  3,  3,  4,  4,  14, 12, 3,  3,  3,  3,  4,  4,  14, 14,
    /* 1x */ 3,  3,  3,  3,  4,  4,  14, 12, 3,  3,  3,  3,  4,  4,  14, 12,
    /* 2x */ 3,  3,  3,  3,  4,  4,  2,  4,  3,  3,  3,  3,  4,  4,  2,  4,
    /* 3x */ 3,  3,  3,  3,  4,  4,  2,  4,  3,  3,  3,  3,  4,  4,  2,  4,
    /* 4x */ 3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,
    /* 5x */ 15, 15, 15, 15, 15, 15, 15, 15, 12, 12, 12, 12, 12, 12, 12, 12,
    /* 6x */ 4,  4,  4,  4,  4,  4,  4,  4,  4,  1,  4,  4,  4,  4,  4,  4,
    /* 7x */ 4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,
    /* 8x */ 4,  4,  4,  4,  5,  5,  4,  4,  2,  2,  2,  2,  2,  4,  2,  12,
    /* 9x */ 4,  4,  4,  4,  4,  4,  4,  4,  2,  5,  36, 4,  14, 12, 4,  4,
    /* Ax */ 14, 14, 14, 14, 18, 26, 30, 30, 5,  5,  11, 15, 16, 16, 19, 19,
    /* Bx */ 4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,
    /* Cx */ 24, 20, 24, 20, 24, 24, 14, 14, 33, 34, 33, 34, 72, 71, 4,  44,
    /* Dx */ 2,  2,  8,  8,  83, 60, 2,  11, 1,  1,  1,  1,  1,  1,  1,  1,
    /* Ex */ 6,  5,  5,  6,  14, 14, 14, 14, 23, 15, 15, 15, 12, 12, 12, 12,
    /* Fx */ 1,  0,  9,  9,  2,  3,  5,  5,  2,  2,  2,  2,  2,  2,  3,  2,
};
// clang-format on
