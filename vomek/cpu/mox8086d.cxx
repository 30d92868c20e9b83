// The disassembler's notation: lowercase, mnemonics padded to column 7, hexadecimal immediates
// with an h suffix, memory operands as "byte ptr [...]" / "word ptr [...]", prefixes as
// instructions of their own.

#include "cpu/mox8086d.hxx"

#include "cpu/disassembly_text.hxx"
#include "cpu/i8086.hxx"
#include "host/moxtrace.hxx"

#include <cstdio>

using namespace disassembly;

CDisassemble8086 g_Disassembler;
char CDisassemble8086::s_text[ 128 ];

namespace
{
const char * const alu_names[ 8 ] = { "add", "or", "adc", "sbb", "and", "sub", "xor", "cmp" };
const char * const string_names[ 12 ] = { "movsb", "movsw", "cmpsb", "cmpsw", nullptr, nullptr,
                                          "stosb", "stosw", "lodsb", "lodsw", "scasb", "scasw" };
const char * const loop_names[ 4 ] = { "loopnz", "loopz", "loop", "jcxz" };
const char * const flag_texts[ 6 ] = { "clc    ; (clear carry flag)",     "stc    ; (set carry)",
                                       "cli    ; (clear interrupt flag)", "sti    ; (set interrupt flag)",
                                       "cld    ; (clear direction flag)", "std    ; (set direction flag)" };
const char * const simple_9x[ 8 ] = { "cbw", "cwd", nullptr, "wait", "pushf", "popf", "sahf", "lahf" };
const char * const adjust_names[ 4 ] = { "daa", "das", "aaa", "aas" };
} // namespace

// The ModR/M operand; consumes its displacement.
std::string CDisassemble8086::rm_operand( bool word )
{
    _bc = 2;
    if ( 3 == _mod )
        return reg_name( _rm, word );
    std::string text = word ? "word ptr [" : "byte ptr [";
    if ( 0 == _mod && 6 == _rm )
    {
        _bc = 4;
        return text + hex4( _b23 ) + "]";
    }
    text += rm_strings[ _rm ];
    if ( 1 == _mod )
    {
        _bc = 3;
        int disp = static_cast<int8_t>( _b2 );
        if ( disp >= 0 )
            text += '+';
        text += decimal( disp );
    }
    else if ( 2 == _mod )
    {
        _bc = 4;
        text += '+';
        text += hex4( _b23 );
    }
    return text + "]";
}

// The immediate that follows what was consumed so far.
std::string CDisassemble8086::imm( bool word )
{
    const uint8_t * p = _pcode_now + _bc;
    _bc += word ? 2 : 1;
    return word ? hex4( p[ 0 ] | ( p[ 1 ] << 8 ) ) : hex2( p[ 0 ] );
}

// A byte immediate that the instruction sign-extends to a word.
std::string CDisassemble8086::imm_signed8()
{
    const uint8_t * p = _pcode_now + _bc;
    _bc++;
    return hex4( static_cast<uint16_t>( static_cast<int8_t>( p[ 0 ] ) ) );
}

void CDisassemble8086::check_sequence( const uint8_t * pcode ) const
{
    if ( nullptr == _pcode || 0x69 == pcode[ 0 ] || pcode == _pcode + _bc )
        return;
    ptrdiff_t distance = pcode - _pcode;
    if ( distance > -8 && distance < 8 )
        tracer.Trace( "pcode %p, _pcode %p, _bc %02x, *pcode %02x, ip %02x, cs %02x\n", static_cast<const void *>( pcode ),
                      static_cast<const void *>( _pcode ), _bc, pcode[ 0 ], cpu.ip, cpu.cs );
}

void CDisassemble8086::load_fields( const uint8_t * pcode )
{
    _pcode_now = pcode;
    _b0 = pcode[ 0 ];
    _b1 = pcode[ 1 ];
    _b2 = pcode[ 2 ];
    _b3 = pcode[ 3 ];
    _b4 = pcode[ 4 ];
    _b12 = static_cast<uint16_t>( _b1 | ( _b2 << 8 ) );
    _b23 = static_cast<uint16_t>( _b2 | ( _b3 << 8 ) );
    _b34 = static_cast<uint16_t>( _b3 | ( _b4 << 8 ) );
    _mod = _b1 >> 6;
    _reg = ( _b1 >> 3 ) & 7;
    _rm = _b1 & 7;
    _isword = _b0 & 1;
    _toreg = _b0 & 2;
    _bc = 1;
}

bool CDisassemble8086::disassemble_8086( std::string & text )
{
    bool transfer = false;
    uint8_t op = _b0;

    if ( op < 0x40 && ( op & 7 ) < 4 )
    {
        std::string rm = rm_operand( _isword ), reg = reg_name( _reg, _isword );
        text = instruction( alu_names[ op >> 3 ], _toreg ? pair( reg, rm ) : pair( rm, reg ) );
    }
    else if ( op < 0x40 && ( op & 7 ) < 6 )
    {
        _bc = 1;
        std::string acc = reg_name( 0, _isword );
        text = instruction( alu_names[ op >> 3 ], pair( acc, imm( _isword ) ) );
    }
    else if ( op < 0x20 && ( op & 7 ) == 6 )
        text = instruction( "push", sr_strings[ op >> 3 ] );
    else if ( op < 0x20 && ( op & 7 ) == 7 )
        text = instruction( "pop", sr_strings[ op >> 3 ] );
    else if ( op < 0x40 && ( op & 7 ) == 6 )
        text = std::string( sr_strings[ ( op >> 3 ) & 3 ] ) + " segment override";
    else if ( op < 0x40 )
        text = adjust_names[ ( op >> 3 ) & 3 ];
    else if ( op < 0x60 )
    {
        static const char * const names[ 4 ] = { "inc", "dec", "push", "pop" };
        text = instruction( names[ ( op >> 3 ) & 3 ], reg_name( op & 7, true ) );
    }
    else if ( 0x69 == op )
    {
        _bc = 2;
        text = instruction( "fint", hex2( _b1 ) );
    }
    else if ( op < 0x80 )
    {
        _bc = 2;
        text = std::string( jmp_strings[ op & 0xF ] ) + "    " + decimal( static_cast<int8_t>( _b1 ) );
        transfer = true;
    }
    else if ( op < 0x84 )
    {
        std::string rm = rm_operand( _isword );
        std::string value = 0x83 == op ? imm_signed8() : imm( _isword );
        text = instruction( i_opBits[ _reg + ( _isword ? 8 : 0 ) ], pair( rm, value ) );
    }
    else if ( op < 0x8C )
    {
        static const char * const names[ 4 ] = { "test", "xchg", "mov", "mov" };
        std::string rm = rm_operand( _isword ), reg = reg_name( _reg, _isword );
        text = instruction( names[ ( op - 0x84 ) >> 1 ], ( op >= 0x88 && _toreg ) ? pair( reg, rm ) : pair( rm, reg ) );
    }
    else if ( 0x8C == op || 0x8E == op )
    {
        std::string rm = rm_operand( true ), sreg = sr_strings[ _reg & 3 ];
        text = instruction( "mov", _toreg ? pair( sreg, rm ) : pair( rm, sreg ) );
    }
    else if ( 0x8D == op )
    {
        std::string rm = rm_operand( true );
        text = instruction( "lea", pair( reg_name( _reg, true ), rm ) );
    }
    else if ( 0x8F == op )
        text = instruction( "pop", rm_operand( true ) );
    else if ( 0x90 == op )
        text = "nop";
    else if ( op < 0x98 )
        text = instruction( "xchg", pair( "ax", reg_name( op & 7, true ) ) );
    else if ( 0x9A == op )
    {
        _bc = 5;
        text = instruction( "call", "far " + hex4( _b34 ) + ":" + hex4( _b12 ) );
        transfer = true;
    }
    else if ( op < 0xA0 )
        text = simple_9x[ op - 0x98 ];
    else if ( op < 0xA4 )
    {
        _bc = 3;
        std::string acc = reg_name( 0, _isword );
        std::string mem = std::string( _isword ? "word ptr [" : "byte ptr [" ) + hex4( _b12 ) + "]";
        text = instruction( "mov", _toreg ? pair( mem, acc ) : pair( acc, mem ) );
    }
    else if ( 0xA8 == op || 0xA9 == op )
        text = instruction( "test", pair( reg_name( 0, _isword ), imm( _isword ) ) );
    else if ( op < 0xB0 )
        text = string_names[ op - 0xA4 ];
    else if ( op < 0xB8 )
        text = instruction( "mov", pair( reg_name( op & 7, false ), imm( false ) ) );
    else if ( op < 0xC0 )
        text = instruction( "mov", pair( reg_name( op & 7, true ), imm( true ) ) );
    else if ( op < 0xC4 || ( op >= 0xC8 && op < 0xCC ) )
    {
        // C0h/C1h and C8h/C9h are the 8086's aliases of C2h/C3h and CAh/CBh.
        const char * name = op < 0xC4 ? "ret" : "retf";
        text = ( op & 1 ) ? std::string( name ) : instruction( name, imm( true ) );
        transfer = true;
    }
    else if ( 0xC4 == op || 0xC5 == op )
    {
        std::string rm = rm_operand( true );
        text = instruction( 0xC4 == op ? "les" : "lds", pair( reg_name( _reg, true ), rm ) );
    }
    else if ( 0xC6 == op || 0xC7 == op )
    {
        std::string rm = rm_operand( _isword );
        text = instruction( "mov", pair( rm, imm( _isword ) ) );
    }
    else if ( 0xCC == op )
        text = instruction( "int", "3" );
    else if ( 0xCD == op )
        text = instruction( "int", imm( false ) );
    else if ( 0xCE == op )
        text = "into";
    else if ( 0xCF == op )
    {
        text = "iret";
        transfer = true;
    }
    else if ( op < 0xD4 )
    {
        std::string rm = rm_operand( _isword );
        text = instruction( i_opRot[ _reg ], pair( rm, ( op & 2 ) ? "cl" : "1" ) );
    }
    else if ( 0xD4 == op || 0xD5 == op )
        text = instruction( 0xD4 == op ? "aam" : "aad", imm( false ) );
    else if ( 0xD6 == op )
        text = "salc";
    else if ( 0xD7 == op )
        text = "xlat";
    else if ( op < 0xE0 )
        text = instruction( "esc", rm_operand( _isword ) );
    else if ( op < 0xE4 )
    {
        _bc = 2;
        text = instruction( loop_names[ op - 0xE0 ], decimal( static_cast<int8_t>( _b1 ) ) );
        transfer = true;
    }
    else if ( op < 0xE8 )
    {
        _bc = 2;
        std::string acc = reg_name( 0, _isword );
        text = op < 0xE6 ? instruction( "in", pair( acc, hex2( _b1 ) ) ) : instruction( "out", pair( hex2( _b1 ), acc ) );
    }
    else if ( 0xE8 == op || 0xE9 == op )
    {
        _bc = 3;
        text = 0xE8 == op ? instruction( "call", hex4( _b12 ) ) : instruction( "jmp", "near " + hex4( _b12 ) );
        transfer = true;
    }
    else if ( 0xEA == op )
    {
        _bc = 5;
        text = instruction( "jmp", "far " + hex4( _b34 ) + ":" + hex4( _b12 ) );
        transfer = true;
    }
    else if ( 0xEB == op )
    {
        _bc = 2;
        text = instruction( "jmp", "short " + decimal( static_cast<int8_t>( _b1 ) ) );
        transfer = true;
    }
    else if ( op < 0xF0 )
    {
        std::string acc = reg_name( 0, _isword );
        text = op < 0xEE ? instruction( "in", pair( acc, "dx" ) ) : instruction( "out", pair( "dx", acc ) );
    }
    else if ( 0xF0 == op )
        text = "lock";
    else if ( 0xF2 == op )
        text = "repne";
    else if ( 0xF3 == op )
        text = "repe";
    else if ( 0xF4 == op )
        text = "hlt";
    else if ( 0xF5 == op )
        text = "cmc";
    else if ( 0xF6 == op || 0xF7 == op )
    {
        std::string rm = rm_operand( _isword );
        text = _reg < 2 ? instruction( i_opMath[ _reg ], pair( rm, imm( _isword ) ) ) : instruction( i_opMath[ _reg ], rm );
    }
    else if ( op >= 0xF8 && op < 0xFE )
        text = flag_texts[ op - 0xF8 ];
    else if ( 0xFE == op )
        text = instruction( i_opMix[ 0 == _reg ? 0 : 1 ], rm_operand( false ) );
    else if ( 0xFF == op )
    {
        text = instruction( i_opMix[ _reg ], rm_operand( true ) );
        transfer = _reg >= 2 && _reg <= 5;
    }
    else
        text = "NYI";
    return transfer;
}

const char * CDisassemble8086::Disassemble( const uint8_t * pcode, CpuModel model )
{
    check_sequence( pcode );
    load_fields( pcode );
    std::string text;
    bool transfer = false;
    if ( CpuModel::I8086 == model || !disassemble_80286( text ) )
        transfer = disassemble_8086( text );

    std::snprintf( s_text, sizeof s_text, "%s", text.c_str() );
    _pcode = transfer ? nullptr : pcode;
    return s_text;
}
