#pragma once
// Decoding for the block translator: one 8086 or 80286 instruction with its segment prefixes, what it
// does, its length, its cycles as the loops count them, and the flags it reads and writes.
// Instructions the translator leaves to the reference loop do not decode.

#include "cpu/cpu_model.hxx"

#include <cstdint>

namespace translator
{
enum class Kind : uint8_t
{
    AluRm,     // 00h-3Bh ModR/M forms
    AluAccImm, // AL/AX with an immediate
    AluRmImm,  // 80h-83h
    IncReg,    // 40h-47h
    DecReg,    // 48h-4Fh
    PushReg,   // 50h-57h
    PopReg,    // 58h-5Fh
    PushSeg,
    PopSeg,
    Jcc,        // 70h-7Fh and their 60h-6Fh aliases
    TestRm,     // 84h/85h
    TestAccImm, // A8h/A9h
    XchgRm,     // 86h/87h
    XchgAx,     // 91h-97h
    MovRm,      // 88h-8Bh
    MovSegRm,   // 8Ch: to the operand
    MovRmSeg,   // 8Eh: to the segment register
    Lea,
    Nop, // NOP, WAIT, LOCK
    Cbw,
    Cwd,
    MovAccMoffs, // A0h-A3h
    MovRegImm,   // B0h-BFh
    MovRmImm,    // C6h/C7h
    Ret,         // C3h and C2h (with the release count in imm)
    ShiftOnce,   // D0h/D1h but SETMO
    Xlat,
    Loop, // E0h-E3h
    CallNear,
    JmpNear,   // E9h and EBh
    FarCall,   // 9Ah: to far_segment:imm
    FarJmp,    // EAh: the same
    RetFar,    // CBh and CAh (with the release count in imm), and their C9h/C8h aliases
    Interrupt, // CDh (the vector in imm), CCh and CEh
    Iret,
    MathGroup,     // F6h/F7h
    FlagOp,        // F5h, F8h-FDh
    IncDecRm8,     // FEh
    WordGroup,     // FFh: INC, DEC, CALL, JMP, PUSH
    String,        // MOVS, CMPS, STOS, LODS, SCAS without a repeat prefix
    RepString,     // the same with one: the reference loop's own routine runs it
    FarPointer,    // LES, LDS
    ShiftCalled,   // D2h/D3h in host code, and SETMO (D0h-D3h), which the reference loop's routine runs;
                   // on the 80286 D2h/D3h and C0h/C1h (the count in imm) by its routine
    PushFlags,     // PUSHF
    PopFlags,      // POPF
    DecimalAdjust, // DAA, DAS, AAA, AAS, AAM (but AAM 0), AAD, by the reference loop's routines
    PortIn,        // E4h/E5h, ECh/EDh: a call of the host's port handler
    PortOut,       // E6h/E7h
    PushImm,       // 68h, 6Ah (80286)
    ImulImm,       // 69h, 6Bh (80286)
    Leave,         // C9h (80286)
    Enter,         // C8h with nesting level 0, the frame's size in imm (80286)
    PushAll,       // 60h (80286)
    PopAll,        // 61h (80286)
};

// The arithmetic flags as bits of the masks.
constexpr uint8_t FlagC = 1, FlagP = 2, FlagA = 4, FlagZ = 8, FlagS = 16, FlagO = 32;
constexpr uint8_t AllFlags = 63;

struct Instruction
{
    uint16_t ip; // of its first prefix
    uint16_t next_ip;
    uint8_t counted[ 4 ]; // the prefixes and the opcode, each counted as executed
    uint8_t units;        // how many of them
    Kind kind;
    uint8_t opcode;
    uint8_t modrm;
    bool wide;        // a word operation
    bool memory;      // the ModR/M operand is in memory
    bool direct;      // its offset is the displacement alone
    uint8_t segment;  // of the memory operand: the override or the default
    uint8_t override; // the segment override prefix's segment, or 0xFF
    uint8_t repeat;   // the repeat prefix (F2h or F3h), or 0xFF
    uint16_t disp;    // the displacement (sign-extended to 16 bits)
    uint16_t imm;
    uint16_t far_segment;  // of a direct far CALL or JMP
    uint32_t cycles;       // prefixes included, branch not taken
    uint32_t taken_cycles; // added when the branch is taken
    uint8_t reads, writes; // arithmetic flags
    bool may_leave;        // may hand itself to the reference loop before it runs
    bool ends_block;

    uint8_t reg() const { return ( modrm >> 3 ) & 7; }
    uint8_t rm() const { return modrm & 7; }
    uint8_t mod() const { return modrm >> 6; }
    // LES, LDS and CALL or JMP far through memory read a second word after the first.
    bool reads_far_pointer() const
    {
        return Kind::FarPointer == kind || ( Kind::WordGroup == kind && ( 3 == reg() || 5 == reg() ) );
    }
};

// Decodes the instruction at ip of a code segment whose bytes start at `segment_base`, as the
// model executes it. Every unit must start at or below last_ip, so that its longest form lies in
// order in memory.
bool Decode( CpuModel model, const uint8_t * segment_base, uint16_t ip, uint32_t last_ip, Instruction & out );
} // namespace translator
