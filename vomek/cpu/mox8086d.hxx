#pragma once
// One-line disassembly of 8086 instructions (and of an 80286's own, for that model) for the
// instruction trace. A tracing aid only: it never influences execution.

#include "cpu/cpu_model.hxx"

#include <cstdint>
#include <string>

class CDisassemble8086
{
public:
    CDisassemble8086() = default;

    // Disassembles the instruction at pcode (at least 6 readable bytes) as `model` decodes it.
    // The text stays valid until the next call.
    const char * Disassemble( const uint8_t * pcode, CpuModel model = CpuModel::I8086 );
    uint8_t BytesConsumed() const { return _bc; }
    // Forgets the last instruction, so the sequence check skips the next one.
    void ClearLastIP() { _pcode = nullptr; }

private:
    // The opcode byte at pcode and the ModR/M fields after it; _bc counts from pcode.
    void load_fields( const uint8_t * pcode );
    // An 80286's own decoding of the opcode loaded, none of which transfers control; false
    // where it decodes as an 8086 does.
    bool disassemble_80286( std::string & text );
    bool disassemble_8086( std::string & text ); // true for a transfer of control
    std::string group_0f();
    std::string rm_operand( bool word );
    std::string reg_name( uint8_t reg, bool word ) const { return reg_strings[ reg + ( word ? 8 : 0 ) ]; }
    std::string imm( bool word );
    std::string imm_signed8();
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
