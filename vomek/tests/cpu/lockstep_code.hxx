#pragma once
// What the lockstep tests of both processors share: the opcodes a test has executed, random
// ModR/M operands and shift counts, small programs with the AX they end with, code laid out
// from pieces, random far transfers, and the real DOS programs.

#include "test_host.hxx"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Shift counts around the widths of the operands and of the 286's count mask.
inline constexpr uint8_t ShiftCounts[] = { 0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 128, 254, 255 };

// The faults of a real-mode 80286: divide error, BOUND range, invalid opcode, segment overrun.
inline constexpr uint8_t FaultVectors80286[] = { 0, 5, 6, 13 };

// Opcode counts from here on, for what a test expects its code to have executed.
class OpcodeCounts
{
public:
    OpcodeCounts();
    void expect_at_least( std::initializer_list<uint8_t> opcodes, uint64_t at_least );

private:
    std::array<uint64_t, 256> before_;
};

// Appends a ModR/M byte with `reg`, half of them memory operands, with their displacement.
void AppendModRM( std::vector<uint8_t> & code, std::mt19937 & random, uint8_t reg );

// Small programs at 1000:0100, with DS = ES = CS. On the 8086 a divide error goes to a HLT at
// 1000:0200; on the 80286 each fault goes to a handler there that pops the offset it would
// return to and halts with the vector in AH and that offset's low byte in AL.
struct CodeCase
{
    const char * name;
    std::vector<uint8_t> code;
    uint16_t ax; // AX when the code halts
    CpuModel model = CpuModel::I8086;
    bool a20 = false;
};

class CodeAgrees : public testing::TestWithParam<CodeCase>
{};

std::string CodeCaseName( const testing::TestParamInfo<CodeCase> & param );

// Code from pieces at offsets from the start, HLTs in between.
std::vector<uint8_t> Layout( std::initializer_list<std::pair<uint16_t, std::vector<uint8_t>>> pieces );

// Random code with far calls, jumps and returns, interrupts and IRETs among random bytes, in a
// window that every far pointer points into: the vectors (some at host-trap stubs, a few at
// 0000:0000), a table of far pointers at DS:0000 for the indirect forms, and the words on the
// stack for the returns. The code segment is sometimes named another way for the same bytes.
class TransferMachine
{
public:
    explicit TransferMachine( std::mt19937 & random ) : random_( random ) {}

    // A new machine from RandomMachine, the 8086 model.
    void make();

    // A host that serves the trap by the registers alone: it sets the carry, changes a register
    // or a segment register, moves CS:IP, ends the run or writes into the code after the trap.
    static void serve( uint8_t );

private:
    static constexpr uint32_t Window = 1024;
    static constexpr uint32_t Slot = 16;
    static constexpr uint16_t StubSegment = 0x00C0;
    static constexpr uint16_t PointerTable = 0x80;

    // The start of a piece: pieces begin every Slot bytes.
    uint16_t target_offset();
    // A far pointer into the window, as CS names it or as a neighbouring segment does.
    void far_target( uint16_t & segment, uint16_t & offset );
    void put( uint32_t at, std::initializer_list<uint8_t> bytes );
    // Writes one piece of code at `at`; returns its length.
    uint32_t piece( uint32_t at );

    std::mt19937 & random_;
    uint16_t base_ = 0;
    std::vector<uint8_t> vectors_; // of the INT n pieces
};

// The real programs of the shared data the lockstep runs take, by their paths in dosprogs.
extern const std::vector<std::string> RealPrograms;

std::string ProgramTestName( const testing::TestParamInfo<std::string> & info );

// Loads the real program at `name` as DOS would, on `model`, and runs it in lockstep under the
// small DOS of dos_image.hxx; skips the test when the file is missing.
void ExpectRealProgramAgrees( const std::string & name, CpuModel model );
