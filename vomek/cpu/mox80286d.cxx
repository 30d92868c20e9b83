// What an 80286 decodes otherwise than an 8086: the 80186 additions, the 0Fh group, and the
// 8086's aliases that it does not have. Same notation as the 8086's; "(bad)" for an opcode that
// raises interrupt 6 whatever follows it.

#include "cpu/disassembly_text.hxx"
#include "cpu/mox8086d.hxx"

using namespace disassembly;

namespace
{
const char * const table_register_names[ 8 ] = { "sldt", "str", "lldt", "ltr", "verr", "verw", nullptr, nullptr };
const char * const machine_register_names[ 8 ] = { "sgdt", "sidt", "lgdt", "lidt", "smsw", nullptr, "lmsw", nullptr };
const char * const port_string_names[ 4 ] = { "insb", "insw", "outsb", "outsw" };
} // namespace

// 0Fh and the opcode byte after it; a ModR/M byte, where there is one, comes third.
std::string CDisassemble8086::group_0f()
{
    uint8_t second = _b1;
    if ( 0x05 == second )
    {
        _bc = 2;
        return "loadall";
    }
    if ( 0x06 == second )
    {
        _bc = 2;
        return "clts";
    }
    if ( second > 0x03 )
    {
        _bc = 2;
        return "(bad)";
    }
    // Decoded from the second byte on, as if it were the opcode; one byte more at the end.
    const uint8_t * opcode = _pcode_now;
    load_fields( opcode + 1 );
    std::string text;
    if ( second < 0x02 )
    {
        const char * name = ( 0x00 == second ? table_register_names : machine_register_names )[ _reg ];
        std::string rm = rm_operand( true );
        text = name ? instruction( name, rm ) : "(bad)";
    }
    else
    {
        std::string rm = rm_operand( true );
        text = instruction( 0x02 == second ? "lar" : "lsl", pair( reg_name( _reg, true ), rm ) );
    }
    uint8_t length = static_cast<uint8_t>( _bc + 1 );
    load_fields( opcode );
    _bc = length;
    return text;
}

bool CDisassemble8086::disassemble_80286( std::string & text )
{
    uint8_t op = _b0;
    if ( 0x0F == op )
        text = group_0f();
    else if ( 0x60 == op || 0x61 == op )
        text = 0x60 == op ? "pusha" : "popa";
    else if ( 0x62 == op || 0x63 == op )
    {
        std::string rm = rm_operand( true ), reg = reg_name( _reg, true );
        text = 0x62 == op ? instruction( "bound", pair( reg, rm ) ) : instruction( "arpl", pair( rm, reg ) );
    }
    else if ( op >= 0x64 && op <= 0x67 )
        text = "(bad)";
    else if ( 0x68 == op )
        text = instruction( "push", imm( true ) );
    else if ( 0x6A == op )
        text = instruction( "push", imm_signed8() );
    else if ( 0x69 == op || 0x6B == op )
    {
        std::string rm = rm_operand( true ), reg = reg_name( _reg, true );
        text = instruction( "imul", pair( pair( reg, rm ), 0x6B == op ? imm_signed8() : imm( true ) ) );
    }
    else if ( op >= 0x6C && op <= 0x6F )
        text = port_string_names[ op - 0x6C ];
    else if ( 0xC0 == op || 0xC1 == op )
    {
        std::string rm = rm_operand( _isword );
        text = instruction( i_opRot[ _reg ], pair( rm, imm( false ) ) );
    }
    else if ( 0xC8 == op )
    {
        std::string size = imm( true );
        text = instruction( "enter", pair( size, imm( false ) ) );
    }
    else if ( 0xC9 == op )
        text = "leave";
    else if ( 0xF1 == op )
        text = "lock";
    else
        return false;
    return true;
}
