#pragma once
// Where things live in the emulated PC's first megabyte.

#include <cstdint>

constexpr uint16_t InterruptRoutineSegment = 0x00c0; // the interrupt stubs
constexpr uint16_t MachineCodeSegment = 0x0060;      // built-in 8086 routines
constexpr uint16_t AppSegment = 0x0100;              // first paragraph DOS hands out
constexpr uint16_t SegmentListOfLists = 0x0050;
constexpr uint16_t OffsetListOfLists = 0x00b0;
constexpr uint16_t OffsetFirstMCBSegment = 0x00ae; // word just before the list of lists
constexpr uint16_t OffsetDeviceControlBlock = 0x00e0;
constexpr uint16_t ScreenBufferSegment = 0xb800;
constexpr uint16_t BiosDataSegment = 0x0040;
constexpr uint16_t BiosRomSegment = 0xf000;

// Linear range of the emulator's own 8086 code (built-in routines and stubs).
constexpr uint32_t SystemCodeLowLinear = 0x600;
constexpr uint32_t SystemCodeHighLinear = 0xfff;

constexpr uint8_t StubVectorCount = 0x40; // vectors 00h-3Fh point at stubs

// Offsets in the BIOS data area.
constexpr uint16_t BiosOffsetEquipment = 0x0010;
constexpr uint16_t BiosOffsetMemorySizeKB = 0x0013;
constexpr uint16_t BiosOffsetKeyboardFlags = 0x0017;
constexpr uint16_t BiosOffsetKbdHead = 0x001a;
constexpr uint16_t BiosOffsetKbdTail = 0x001c;
constexpr uint16_t BiosOffsetKbdBuffer = 0x001e; // 16 words up to 003Eh
constexpr uint16_t BiosOffsetVideoMode = 0x0049;
constexpr uint16_t BiosOffsetScreenColumns = 0x004a;
constexpr uint16_t BiosOffsetVideoPageSize = 0x004c;
constexpr uint16_t BiosOffsetCursorPositions = 0x0050; // one word per page
constexpr uint16_t BiosOffsetCursorEndLine = 0x0060;
constexpr uint16_t BiosOffsetCursorStartLine = 0x0061;
constexpr uint16_t BiosOffsetActivePage = 0x0062;
constexpr uint16_t BiosOffsetCrtPort = 0x0063;
constexpr uint16_t BiosOffsetModeSelect = 0x0065;
constexpr uint16_t BiosOffsetPalette = 0x0066;
constexpr uint16_t BiosOffsetTickCount = 0x006c;
constexpr uint16_t BiosOffsetResetFlag = 0x0072;
constexpr uint16_t BiosOffsetKbdBufferStart = 0x0080;
constexpr uint16_t BiosOffsetKbdBufferEnd = 0x0082;
constexpr uint16_t BiosOffsetScreenRowsMinusOne = 0x0084;
constexpr uint16_t BiosOffsetVideoOptions = 0x0087;
constexpr uint16_t BiosOffsetVideoSwitches = 0x0088;
constexpr uint16_t BiosOffsetVideoDisplayData = 0x0089;
constexpr uint16_t BiosOffsetDisplayCombination = 0x008a;
constexpr uint16_t BiosOffsetPendingScanCode = 0x00d0; // the int 21h 08h routine's second half
