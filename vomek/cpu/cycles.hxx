#pragma once
// Base clock cycles of each first opcode byte, prefixes included; the address computation and
// the instructions add their extras on top. The 8086's is the system's own timing model, which
// drives the speed throttle and the timer, not the published 8086 table; the 80286's follows
// its published real-mode clock counts for the register forms (a jump not taken, a loop that
// ends, a string instruction before its elements).

#include "cpu/cpu_model.hxx"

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

// The 80286's, with 0Fh, the 80186 additions and the undefined opcodes (interrupt 6) in their places.
// clang-format off: laid out as the 8086's
inline constexpr uint8_t i80286_cycles[ 256 ] = {
    /* 0x */ 2,  2,  2,  2,  3,  3,  3,  5,  2,  2,  2,  2,  3,  3,  3, 2,
    /* 1x */ 2,  2,  2,  2,  3,  3,  3,  5,  2,  2,  2,  2,  3,  3,  3, 5,
    /* 2x */ 2,  2,  2,  2,  3,  3,  0,  3,  2,  2,  2,  2,  3,  3,  0, 3,
    /* 3x */ 2,  2,  2,  2,  3,  3,  0,  3,  2,  2,  2,  2,  3,  3,  0, 3,
    /* 4x */ 2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2, 2,
    /* 5x */ 3,  3,  3,  3,  3,  3,  3,  3,  5,  5,  5,  5,  5,  5,  5, 5,
    /* 6x */ 17, 19, 13, 23, 23, 23, 23, 23, 3,  21, 3,  21, 1,  1,  1, 1,
    /* 7x */ 3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3, 3,
    /* 8x */ 3,  3,  3,  3,  2,  2,  3,  3,  2,  2,  2,  2,  2,  3,  2, 5,
    /* 9x */ 3,  3,  3,  3,  3,  3,  3,  3,  2,  2,  13, 3,  3,  5,  2, 2,
    /* Ax */ 5,  5,  3,  3,  1,  1,  1,  1,  3,  3,  0,  0,  1,  1,  1, 1,
    /* Bx */ 2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2, 2,
    /* Cx */ 5,  5,  11, 11, 7,  7,  2,  2,  11, 5,  15, 15, 23, 23, 3, 17,
    /* Dx */ 1,  1,  5,  5,  16, 14, 3,  5,  9,  9,  9,  9,  9,  9,  9, 9,
    /* Ex */ 4,  4,  4,  4,  5,  5,  3,  3,  7,  7,  11, 7,  5,  5,  3, 3,
    /* Fx */ 0,  0,  4,  4,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2, 2,
};
// clang-format on

// The table of the model; the loop of each model reads its own, fixed when it is built.
template <CpuModel M> inline constexpr const uint8_t * BaseCycles = CpuModel::I8086 == M ? i8086_cycles : i80286_cycles;

// Cycles of each element of a string instruction; a CMPS or SCAS without a repeat prefix costs
// `compare_once_saves` less than an element of a repeated one (8 and 7 on the 286, against 9n
// and 8n).
struct ElementCycles
{
    uint8_t movs, cmps, stosb, stosw, lods, scas, compare_once_saves;
};
template <CpuModel M> inline constexpr ElementCycles ElementCyclesOf = CpuModel::I8086 == M
    ? ElementCycles { 17, 30, 10, 14, 10, 15, 0 }
    : ElementCycles { 4, 9, 3, 3, 4, 8, 2 };
// The same for a model known only when the code runs.
inline const ElementCycles & ElementCyclesFor( CpuModel model )
{
    return CpuModel::I8086 == model ? ElementCyclesOf<CpuModel::I8086> : ElementCyclesOf<CpuModel::I80286>;
}
