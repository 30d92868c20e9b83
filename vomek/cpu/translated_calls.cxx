// The reference loop's own operations, for translated code to call where computing the flags in
// host code would repeat them: SETMO, and the decimal adjusts.

#include "cpu/alu.hxx"
#include "cpu/operands.hxx"

// The count is the whole byte, as in the reference loop, and so are its cycles, 4 each, mod 256.
uint32_t i8086::shift_rotate_byte_at( uint8_t * operand, uint32_t operation, uint32_t count )
{
    *operand = cpu.shift_rotate<uint8_t>( static_cast<uint8_t>( operation & 7 ), *operand, static_cast<uint8_t>( count ) );
    return static_cast<uint8_t>( count * 4 );
}

uint32_t i8086::shift_rotate_word_at( uint8_t * operand, uint32_t operation, uint32_t count )
{
    store16( operand,
             cpu.shift_rotate<uint16_t>( static_cast<uint8_t>( operation & 7 ), load16( operand ), static_cast<uint8_t>( count ) ) );
    return static_cast<uint8_t>( count * 4 );
}

void i8086::decimal_adjust( uint32_t opcode, uint32_t base )
{
    switch ( opcode )
    {
        case 0x27: cpu.op_daa(); break;
        case 0x2F: cpu.op_das(); break;
        case 0x37: cpu.op_aaa(); break;
        case 0x3F: cpu.op_aas(); break;
        case 0xD4: cpu.op_aam( static_cast<uint8_t>( base ) ); break;
        default: cpu.op_aad( static_cast<uint8_t>( base ) ); break;
    }
}

// The 286's DAA, DAS, AAA and AAS; AAM and AAD are the 8086's.
void i8086::decimal_adjust_80286( uint32_t opcode, uint32_t base )
{
    switch ( opcode )
    {
        case 0x27: cpu.op_daa_80286(); break;
        case 0x2F: cpu.op_das_80286(); break;
        case 0x37: cpu.op_aaa_80286(); break;
        case 0x3F: cpu.op_aas_80286(); break;
        default: decimal_adjust( opcode, base ); break;
    }
}
