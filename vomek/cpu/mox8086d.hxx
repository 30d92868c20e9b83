#pragma once
// One-line disassembly of 8086 instructions for the instruction trace. A tracing aid only: it
// never influences execution.

#include <cstdint>
#include <string>

class CDisassemble8086
{
public:
    CDisassemble8086() = default;

    // Disassembles the instruction at pcode (at least 6 readable bytes). The text stays valid
    // until the next call.
    const char * Disassemble( const uint8_t * pcode );
    uint8_t BytesConsumed() const { return _bc; }
    // Forgets the last instruction, so the sequence check skips the next one.
    void ClearLastIP() { _pcode = nullptr; }

private:
    std::string rm_operand( bool word );
    std::string reg_name( uint8_t reg, bool word ) const { return reg_strings[ reg + ( word ? 8 : 0 ) ]; }
    std::string imm( bool word );
    void check_sequence( const uint8_t * pcode ) const;

    const uint8_t * _pcode = nullptr; // null after a control transfer or a reset
    uint8_t _bc = 0;
    uint8_t _b0 = 0, _b1 = 0, _b2 = 0, _b3 = 0, _b4 = 0;
    uint16_t _b12 = 0, _b23 = 0, _b34 = 0;
    uint8_t _reg = 0, _rm = 0, _mod = 0;
    bool _isword = false, _toreg = false;

    const char * const reg_strings[ 16 ] = { "al", "cl", "dl", "bl", "ah", "ch", "dh", "bh",
                                             "ax", "cx", "dx", "bx", "sp", "bp", "si", "di" };
    const char * const rm_strings[ 8 ] = { "bx+si", "bx+di", "bp+si", "bp+di", "si", "di", "bp", "bx" };
    const char * const sr_strings[ 4 ] = { "es", "cs", "ss", "ds" };
    const char * const jmp_strings[ 16 ] = { "jo ", "jno", "jc ", "jnc", "je ", "jne", "jbe", "ja ",
                                             "js ", "jns", "jp ", "jnp", "jl ", "jge", "jle", "jg " };
    const char * const i_opBits[ 16 ] = { "addb", "orb ", "adcb", "sbbb", "andb", "subb", "xorb", "cmpb",
                                          "add ", "or  ", "adc ", "sbb ", "and ", "sub ", "xor ", "cmp " };
    const char * const i_opRot[ 8 ] = { "rol", "ror", "rcl", "rcr", "sal", "shr", "setmo", "sar" };
    const char * const i_opMath[ 8 ] = { "test", "test", "not ", "neg ", "mul ", "imul", "div ", "idiv" };
    const char * const i_opMix[ 8 ] = { "inc ", "dec ", "call", "call far", "jmp ", "jmp far", "push", "push" };

    const uint8_t * _pcode_now = nullptr; // the instruction being disassembled

    static char s_text[ 128 ];
};

extern CDisassemble8086 g_Disassembler;
