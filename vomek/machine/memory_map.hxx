#pragma once
// Where things live in the emulated PC's first megabyte.

#include <cstdint>

constexpr uint16_t InterruptRoutineSegment = 0x00c0;   // the interrupt stubs
constexpr uint16_t MachineCodeSegment = 0x0060;        // built-in 8086 routines
constexpr uint16_t AppSegment = 0x0100;                // first paragraph DOS hands out
constexpr uint16_t SegmentListOfLists = 0x0050;
constexpr uint16_t OffsetListOfLists = 0x00b0;
constexpr uint16_t OffsetDeviceControlBlock = 0x00e0;
constexpr uint16_t ScreenBufferSegment = 0xb800;
constexpr uint16_t BiosDataSegment = 0x0040;

// Offsets in the BIOS data area that the front end reads or writes.
constexpr uint16_t BiosOffsetActivePage = 0x0062;
constexpr uint16_t BiosOffsetTickCount = 0x006c;
constexpr uint16_t BiosOffsetScreenRowsMinusOne = 0x0084;
