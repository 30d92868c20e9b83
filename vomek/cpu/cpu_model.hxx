#pragma once
// The processor emulated: the 8086 (the default), or the 80286 in real mode,
// with the 80186 additions and the 286's own faults, flags and 16 MB address bus.

#include <cstdint>

enum class CpuModel : uint8_t
{
    I8086,
    I80286
};

// The name the command line and the statistics give the model.
constexpr const char * CpuModelName( CpuModel model ) { return CpuModel::I8086 == model ? "8086" : "80286"; }
