/*
 * Names the byte offset of each PSP field for code that addresses a PSP by segment and offset. The
 * values come from offsetof on DOSPSP, so a change to that structure moves these constants with
 * it.
 */
#pragma once
// Offsets of the PSP fields that the DOS services read and write in emulated memory.

#include "loader/dos_formats.hxx"

#include <cstddef>
#include <cstdint>

namespace PspOffset
{
constexpr uint16_t Int20Code = offsetof( DOSPSP, int20Code );
constexpr uint16_t TopOfMemory = offsetof( DOSPSP, topOfMemory );
constexpr uint16_t ComAvailable = offsetof( DOSPSP, comAvailable );
constexpr uint16_t Int22TerminateAddress = offsetof( DOSPSP, int22TerminateAddress );
constexpr uint16_t Int23ControlBreak = offsetof( DOSPSP, int23ControlBreak );
constexpr uint16_t Int24CriticalError = offsetof( DOSPSP, int24CriticalError );
constexpr uint16_t SegParent = offsetof( DOSPSP, segParent );
constexpr uint16_t FileHandles = offsetof( DOSPSP, fileHandles );
constexpr uint16_t SegEnvironment = offsetof( DOSPSP, segEnvironment );
constexpr uint16_t HandleArraySize = offsetof( DOSPSP, handleArraySize );
constexpr uint16_t HandleArrayPointer = offsetof( DOSPSP, handleArrayPointer );
constexpr uint16_t ParentAX = offsetof( DOSPSP, parentAX );
constexpr uint16_t ParentBX = offsetof( DOSPSP, parentBX );
constexpr uint16_t ParentCX = offsetof( DOSPSP, parentCX );
constexpr uint16_t ParentDX = offsetof( DOSPSP, parentDX );
constexpr uint16_t ParentDI = offsetof( DOSPSP, parentDI );
constexpr uint16_t ParentSI = offsetof( DOSPSP, parentSI );
constexpr uint16_t ParentES = offsetof( DOSPSP, parentES );
constexpr uint16_t ParentDS = offsetof( DOSPSP, parentDS );
constexpr uint16_t ParentBP = offsetof( DOSPSP, parentBP );
constexpr uint16_t FirstFCB = offsetof( DOSPSP, firstFCB );
constexpr uint16_t SecondFCB = offsetof( DOSPSP, secondFCB );
constexpr uint16_t ParentSS = offsetof( DOSPSP, parentSS );
constexpr uint16_t ParentSP = offsetof( DOSPSP, parentSP );
// Counts the whole structure in bytes; DosCreatePspCopy copies this many.
constexpr uint16_t Size = sizeof( DOSPSP );
} // namespace PspOffset

// The 8086 stores the low byte first, so CD at offset 0 and 20 at offset 1 read back as the word
// 20CDh. DosSetCurrentPsp uses it to tell a PSP from other memory.
constexpr uint16_t PspInt20Instruction = 0x20cd; // CD 20, the first word of every PSP
// sizeof gives bytes, which equals the number of handles only while each entry is one byte wide.
constexpr int PspFileHandleCount = sizeof( DOSPSP::fileHandles );
