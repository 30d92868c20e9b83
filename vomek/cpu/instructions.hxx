#pragma once
// The data-moving and arithmetic instructions with a ModR/M byte or an immediate, in their
// byte and word forms. Included only by the execution loop, where they inline into the switch.

#include "cpu/alu.hxx"
#include "cpu/operands.hxx"

// Extra cycles when the ModR/M operand is in memory, on top of the opcode's base cycles.
inline constexpr uint8_t AluToRegisterMemoryCycles = 9;
inline constexpr uint8_t AluToRmCycles = 16;
inline constexpr uint8_t AluImmDirectCycles = 13;
inline constexpr uint8_t AluImmOtherCycles = 6;
inline constexpr uint8_t TestMemoryCycles = 8;
inline constexpr uint8_t XchgMemoryCycles = 21;
inline constexpr uint8_t MovMemoryCycles = 11;
inline constexpr uint8_t PopRmMemoryCycles = 14;
inline constexpr uint8_t ShiftByOneMemoryCycles = 13;
inline constexpr uint8_t ShiftByClMemoryCycles = 12;
inline constexpr uint8_t IncDecByteMemoryCycles = 12;

template <typename T, i8086::AluOp op> [[gnu::always_inline]] inline void i8086::alu_modrm()
{
    T rhs;
    uint8_t * dst = get_op_args<T>( rhs );
    if ( toreg() )
    {
        if ( rm_is_memory() )
            cycles += AluToRegisterMemoryCycles;
        T r = alu<T>( op, load<T>( dst ), rhs );
        if constexpr ( AluOp::Cmp != op )
            store<T>( dst, r );
    }
    else
    {
        cycles += AluToRmCycles;
        T r = alu<T>( op, read_rm_alu<T>( dst ), rhs );
        if ( AluOp::Cmp != op )
            write_rm_alu<T>( dst, r );
    }
}

template <typename T, i8086::AluOp op> [[gnu::always_inline]] inline void i8086::alu_acc_imm()
{
    T imm = 1 == sizeof( T ) ? fetch_imm8() : fetch_imm16();
    T r = alu<T>( op, static_cast<T>( ax ), imm );
    if constexpr ( AluOp::Cmp != op && 1 == sizeof( T ) )
        set_al( r );
    else if constexpr ( AluOp::Cmp != op )
        ax = r;
}

// 80h-83h; 82h is 80h again and 83h sign-extends its byte.
template <typename T> [[gnu::always_inline]] inline void i8086::alu_modrm_imm()
{
    uint8_t * dst = get_rm_ptr<T>();
    auto op = static_cast<AluOp>( _reg );
    cycles += ( 0 == _mod && 6 == _rm ) ? AluImmDirectCycles : AluImmOtherCycles;
    T imm;
    if constexpr ( 1 == sizeof( T ) )
        imm = fetch_imm8();
    else
        imm = 0x83 == _b0 ? static_cast<T>( static_cast<int8_t>( fetch_imm8() ) ) : fetch_imm16();
    T r = alu<T>( op, read_rm_alu<T>( dst ), imm );
    if ( AluOp::Cmp != op )
        write_rm_alu<T>( dst, r );
}

template <typename T> [[gnu::always_inline]] inline void i8086::test_modrm()
{
    uint8_t * rm = get_rm_ptr<T>();
    if ( rm_is_memory() )
        cycles += TestMemoryCycles;
    op_logic_result<T>( static_cast<T>( load<T>( rm ) & load<T>( get_preg<T>( _reg ) ) ) );
}

template <typename T> inline void i8086::test_acc_imm()
{
    T imm = 1 == sizeof( T ) ? fetch_imm8() : fetch_imm16();
    op_logic_result<T>( static_cast<T>( load<T>( get_preg<T>( 0 ) ) & imm ) );
}

template <typename T> inline void i8086::xchg_modrm()
{
    uint8_t * rm = get_rm_ptr<T>();
    if ( rm_is_memory() )
        cycles += XchgMemoryCycles;
    uint8_t * reg = get_preg<T>( _reg );
    T a = load<T>( rm );
    store<T>( rm, load<T>( reg ) );
    store<T>( reg, a );
}

template <typename T> [[gnu::always_inline]] inline void i8086::mov_modrm()
{
    uint8_t * rm = get_rm_ptr<T>();
    if ( rm_is_memory() )
        cycles += MovMemoryCycles;
    uint8_t * reg = get_preg<T>( _reg );
    if ( toreg() )
        store<T>( reg, load<T>( rm ) );
    else
        store<T>( rm, load<T>( reg ) );
}

// A0h-A3h: AL/AX to or from [moffs16] in DS or the override segment.
template <typename T> inline void i8086::mov_acc_moffs()
{
    uint16_t offset = fetch_imm16();
    uint8_t segment = SegmentDS;
    if ( NoPrefix != prefix_segment_override )
    {
        segment = prefix_segment_override;
        cycles += SegmentOverrideCycles;
    }
    uint8_t * p = flat_address8( seg_reg( segment ), offset );
    uint8_t * acc = get_preg<T>( 0 );
    if ( toreg() )
        store<T>( p, load<T>( acc ) );
    else
        store<T>( acc, load<T>( p ) );
}

// B0h-BFh, one case per register.
template <typename T> [[gnu::always_inline]] inline void i8086::mov_reg_imm( uint8_t reg )
{
    _bc = 1;
    if constexpr ( 1 == sizeof( T ) )
    {
        // AL-BL are the low bytes of AX-BX, AH-BH their high bytes.
        uint8_t v = fetch_imm8();
        uint16_t & word = word_reg( reg & 3 );
        word = static_cast<uint16_t>( reg < 4 ? ( word & 0xFF00 ) | v : ( word & 0x00FF ) | ( v << 8 ) );
    }
    else
        word_reg( reg ) = fetch_imm16();
}

// C6h/C7h: _reg is ignored, as by the 8086.
template <typename T> inline void i8086::mov_rm_imm()
{
    uint8_t * rm = get_rm_ptr<T>();
    T imm = 1 == sizeof( T ) ? fetch_imm8() : fetch_imm16();
    store<T>( rm, imm );
}

template <typename T> inline void i8086::shift_group()
{
    uint8_t * rm = get_rm_ptr<T>();
    uint8_t count = 1;
    if ( _b0 & 2 )
    {
        count = cl();
        if ( rm_is_memory() )
            cycles += ShiftByClMemoryCycles;
        cycles += static_cast<uint8_t>( count * 4 );
    }
    else if ( rm_is_memory() )
        cycles += ShiftByOneMemoryCycles;
    store<T>( rm, shift_rotate<T>( _reg, load<T>( rm ), count ) );
}

// Extra cycles of group F6h/F7h by _reg: TEST, NOT and NEG only with a memory operand.
inline constexpr uint8_t MathMemoryCycles[ 4 ] = { 10, 10, 19, 19 };
inline constexpr uint8_t MathByteCycles[ 4 ] = { 77, 98, 90, 112 };
inline constexpr uint8_t MathWordCycles[ 4 ] = { 133, 154, 162, 184 };

template <typename T> inline void i8086::math_group()
{
    uint8_t * rm = get_rm_ptr<T>();
    if ( _reg < 4 )
    {
        if ( rm_is_memory() )
            cycles += MathMemoryCycles[ _reg ];
    }
    else
        cycles += 1 == sizeof( T ) ? MathByteCycles[ _reg - 4 ] : MathWordCycles[ _reg - 4 ];
    T v = load<T>( rm );
    switch ( _reg )
    {
        case 0:
        case 1:
        {
            T imm = 1 == sizeof( T ) ? fetch_imm8() : fetch_imm16();
            op_logic_result<T>( static_cast<T>( v & imm ) );
            break;
        }
        case 2: store<T>( rm, static_cast<T>( ~v ) ); break;
        case 3: store<T>( rm, op_neg<T>( v ) ); break;
        case 4: op_mul<T>( v ); break;
        case 5: op_imul<T>( v ); break;
        case 6:
            if ( !op_div<T>( v ) )
                divide_error();
            break;
        default:
            if ( !op_idiv<T>( v ) )
                divide_error();
            break;
    }
}

template <typename T> inline void i8086::in_port( uint16_t port )
{
    if constexpr ( 1 == sizeof( T ) )
        set_al( i8086_invoke_in_byte( port ) );
    else
        ax = i8086_invoke_in_word( port );
}

template <typename T> inline void i8086::out_port( uint16_t port )
{
    if constexpr ( 1 == sizeof( T ) )
        i8086_invoke_out_byte( port, al() );
    else
        i8086_invoke_out_word( port, ax );
}
