#pragma once
// The host's calling convention where translated code meets C++: CodeCache::run calls its way
// in, and blocks call the emulator's functions. The System V convention on x86-64 Linux, the
// Windows x64 one on 64-bit Windows; a target with neither gets no translation.
//
// Across a call translated code keeps nothing in a register either convention lets the callee
// change (it loads the segment bases in R10 and R11 again); it uses no vector registers, and it
// pushes nothing after its way in: the frame that way in makes is the one every call is made from.

#include "cpu/translator/x64_assembler.hxx"

#include <cstdint>
#include <iterator>

namespace x64::abi
{
#ifdef _WIN32
// The first arguments; the 32 bytes a caller leaves above the return address for the callee to
// spill them to; the registers a callee keeps that translated code writes (RSI and RDI too here).
inline constexpr Reg Arguments[ 3 ] = { rcx, rdx, r8 };
inline constexpr int32_t ShadowSpace = 32;
inline constexpr Reg Kept[ 8 ] = { rbx, rbp, rsi, rdi, r12, r13, r14, r15 };
#else
// System V: no shadow space, and RSI and RDI are the callee's to change.
inline constexpr Reg Arguments[ 3 ] = { rdi, rsi, rdx };
inline constexpr int32_t ShadowSpace = 0;
inline constexpr Reg Kept[ 6 ] = { rbx, rbp, r12, r13, r14, r15 };
#endif

// What the way in takes from RSP past its pushes: the shadow space, and the stack 16-byte
// aligned at every call from translated code (the return address and the pushes took 8 + 8n).
inline constexpr int32_t FrameRoom = ShadowSpace + ( 8 + 8 * static_cast<int32_t>( std::size( Kept ) ) + ShadowSpace ) % 16;
} // namespace x64::abi

#if defined( __x86_64__ ) && ( defined( __linux__ ) || defined( _WIN32 ) )
#define VOMEK_TRANSLATOR_HOST 1
#endif
