#pragma once
// The first opcode bytes an 80286 executes otherwise than an 8086: its own instructions, the
// 8086's aliases that it treats as undefined (interrupt 6), and the forms whose faults, counts
// or results differ. Its loop sends them to execute_80286 and the rest to the 8086's switch.

#include <cstddef>
#include <cstdint>

struct OpcodesOf80286
{
    bool differs[ 256 ];
    constexpr OpcodesOf80286() : differs()
    {
        constexpr uint8_t own[] = { 0x0F, 0x27, 0x2F, 0x37, 0x3F, 0x54, 0x8C, 0x8D, 0x8E, 0x8F, 0xA5, 0xA7,
                                    0xAB, 0xAD, 0xAF, 0xC0, 0xC1, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD0,
                                    0xD1, 0xD2, 0xD3, 0xD4, 0xF0, 0xF1, 0xF6, 0xF7, 0xFE, 0xFF };
        for ( uint8_t b : own )
            differs[ b ] = true;
        for ( size_t b = 0x60; b <= 0x6F; b++ )
            differs[ b ] = true;
    }
};

// Where the first word of the instruction's memory operand lies (the ModR/M operand, a
// moffs16, the stack), for the 286's fault on a word at offset FFFFh, which the 8086 wraps.
enum class WordAccess : uint8_t
{
    None,
    ModRM,      // a ModR/M memory operand of a word (or longer) instruction
    FarPointer, // the same with a second word after the first: LES, LDS, BOUND, CALL/JMP far
    Moffs,      // A1h, A3h
    Pop,        // one or more words from SS:SP
    Leave,      // a word from SS:BP
};

struct WordAccessOf80286
{
    WordAccess access[ 256 ];
    uint8_t pops[ 256 ]; // words popped, for WordAccess::Pop
    constexpr WordAccessOf80286() : access(), pops()
    {
        constexpr uint8_t modrm[] = { 0x01, 0x03, 0x09, 0x0B, 0x11, 0x13, 0x19, 0x1B, 0x21, 0x23, 0x29, 0x2B, 0x31, 0x33, 0x39,
                                      0x3B, 0x62, 0x69, 0x6B, 0x81, 0x83, 0x85, 0x87, 0x89, 0x8B, 0x8C, 0x8E, 0x8F, 0xC1, 0xC4,
                                      0xC5, 0xC7, 0xD1, 0xD3, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xF7, 0xFF };
        for ( uint8_t b : modrm )
            access[ b ] = WordAccess::ModRM;
        access[ 0x62 ] = access[ 0xC4 ] = access[ 0xC5 ] = access[ 0xFF ] = WordAccess::FarPointer;
        access[ 0xA1 ] = access[ 0xA3 ] = WordAccess::Moffs;
        access[ 0xC9 ] = WordAccess::Leave;
        constexpr uint8_t one_pop[] = { 0x07, 0x17, 0x1F, 0x9D, 0xC2, 0xC3 };
        for ( uint8_t b : one_pop )
            pops[ b ] = 1;
        for ( size_t b = 0x58; b <= 0x5F; b++ )
            pops[ b ] = 1;
        pops[ 0x61 ] = 8;
        pops[ 0xCA ] = pops[ 0xCB ] = 2;
        pops[ 0xCF ] = 3;
        for ( size_t b = 0; b < 256; b++ )
            if ( 0 != pops[ b ] )
                access[ b ] = WordAccess::Pop;
    }
};
inline constexpr WordAccessOf80286 word_access_of_80286;
inline constexpr OpcodesOf80286 opcodes_of_80286;

// The length of the instruction at p without its prefixes (a prefix is 1), for the 286's fault
// on an instruction longer than 10 bytes: opcode, ModR/M byte and displacement, immediate.
struct LengthsOf80286
{
    bool modrm[ 256 ];
    uint8_t immediate[ 256 ];
    constexpr LengthsOf80286() : modrm(), immediate()
    {
        for ( size_t b = 0; b < 0x40; b++ )
        {
            if ( ( b & 7 ) < 4 )
                modrm[ b ] = true;
            else if ( 4 == ( b & 7 ) )
                immediate[ b ] = 1;
            else if ( 5 == ( b & 7 ) )
                immediate[ b ] = 2;
        }
        constexpr uint8_t with_modrm[] = { 0x62, 0x63, 0x69, 0x6B, 0xC0, 0xC1, 0xC4, 0xC5, 0xC6,
                                           0xC7, 0xD0, 0xD1, 0xD2, 0xD3, 0xF6, 0xF7, 0xFE, 0xFF };
        for ( uint8_t b : with_modrm )
            modrm[ b ] = true;
        for ( size_t b = 0x80; b <= 0x8F; b++ )
            modrm[ b ] = true;
        for ( size_t b = 0xD8; b <= 0xDF; b++ )
            modrm[ b ] = true;
        constexpr uint8_t imm8[] = { 0x6A, 0x6B, 0x80, 0x82, 0x83, 0xA8, 0xC0, 0xC1, 0xC6, 0xCD, 0xD4, 0xD5, 0xEB };
        for ( uint8_t b : imm8 )
            immediate[ b ] = 1;
        for ( size_t b = 0x70; b <= 0x7F; b++ )
            immediate[ b ] = 1;
        for ( size_t b = 0xB0; b <= 0xB7; b++ )
            immediate[ b ] = 1;
        for ( size_t b = 0xE0; b <= 0xE7; b++ )
            immediate[ b ] = 1;
        constexpr uint8_t imm16[] = { 0x68, 0x69, 0x81, 0xA0, 0xA1, 0xA2, 0xA3, 0xA9, 0xC2, 0xC7, 0xCA, 0xE8, 0xE9 };
        for ( uint8_t b : imm16 )
            immediate[ b ] = 2;
        for ( size_t b = 0xB8; b <= 0xBF; b++ )
            immediate[ b ] = 2;
        immediate[ 0xC8 ] = 3;
        immediate[ 0x9A ] = immediate[ 0xEA ] = 4;
    }

    constexpr unsigned of( const uint8_t * p ) const
    {
        unsigned length = 1;
        uint8_t opcode = p[ 0 ];
        if ( 0x0F == opcode ) // two opcode bytes; 0F 00 to 0F 03 have a ModR/M byte
        {
            if ( p[ 1 ] > 3 )
                return 2;
            length = 2;
            p++;
        }
        else if ( !modrm[ opcode ] )
            return length + immediate[ opcode ];
        else
            length += immediate[ opcode ];
        uint8_t m = p[ 1 ];
        length++;
        if ( 0x06 == ( m & 0xC7 ) || 0x80 == ( m & 0xC0 ) )
            length += 2;
        else if ( 0x40 == ( m & 0xC0 ) )
            length += 1;
        // TEST in groups F6h/F7h has an immediate the others lack.
        if ( ( 0xF6 == opcode || 0xF7 == opcode ) && ( m & 0x38 ) < 0x10 )
            length += 0xF6 == opcode ? 1 : 2;
        return length;
    }
};
inline constexpr LengthsOf80286 lengths_of_80286;
inline constexpr unsigned LongestInstruction80286 = 10;
