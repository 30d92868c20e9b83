#pragma once
// The data-moving and arithmetic instructions with a ModR/M byte or an immediate, in their
// byte and word forms. Included only by the execution loop, where they inline into the switch.

#include "cpu/alu.hxx"
#include "cpu/operands.hxx"

// Extra cycles when the ModR/M operand is in memory, on top of the opcode's base cycles, for
// the 8086 and for the 80286 (whose register forms the base table holds).
template <CpuModel M> inline constexpr uint8_t AluToRegisterMemoryCycles = CpuModel::I8086 == M ? 9 : 5;
template <CpuModel M> inline constexpr uint8_t AluToRmCycles = CpuModel::I8086 == M ? 16 : 5;
inline constexpr uint8_t AluImmDirectCycles = 13;
inline constexpr uint8_t AluImmOtherCycles = 6;
inline constexpr uint8_t AluImmMemoryCycles80286 = 4;
template <CpuModel M> inline constexpr uint8_t TestMemoryCycles = CpuModel::I8086 == M ? 8 : 4;
template <CpuModel M> inline constexpr uint8_t XchgMemoryCycles = CpuModel::I8086 == M ? 21 : 2;
template <CpuModel M> inline constexpr uint8_t MovMemoryCycles = CpuModel::I8086 == M ? 11 : 3;
template <CpuModel M> inline constexpr uint8_t PopRmMemoryCycles = CpuModel::I8086 == M ? 14 : 0;
template <CpuModel M> inline constexpr uint8_t ShiftByOneMemoryCycles = CpuModel::I8086 == M ? 13 : 5;
template <CpuModel M> inline constexpr uint8_t ShiftByClMemoryCycles = CpuModel::I8086 == M ? 12 : 3;
template <CpuModel M> inline constexpr uint8_t IncDecByteMemoryCycles = CpuModel::I8086 == M ? 12 : 5;

// 00h-3Bh. Each opcode has its own case with the direction as a constant: the register
// operands of CMP and ADD forms are the most frequent instructions of all.
template <typename T, i8086::AluOp op, i8086::Direction dir, CpuModel M>
[[gnu::always_inline]] inline void i8086::alu_modrm( LoopState<M> & state )
{
    uint8_t * rm = get_rm_ptr<T>( state );
    uint8_t * reg = get_preg<T>( state.reg() );
    if ( state.rm_is_memory() )
        alu_operands<T, op, dir, true>( state, rm, reg );
    else
        alu_operands<T, op, dir, false>( state, rm, reg );
}

// A word in memory takes the end-of-segment wrap of read_word/write_word; a register never
// does, so the register form is built without the test.
template <typename T, i8086::AluOp op, i8086::Direction dir, bool in_memory, CpuModel M>
[[gnu::always_inline]] inline void i8086::alu_operands( LoopState<M> & state, uint8_t * rm, uint8_t * reg )
{
    T rm_value = in_memory ? read_rm_alu<T>( state, rm ) : load<T>( rm );
    if constexpr ( Direction::ToReg == dir )
    {
        if constexpr ( in_memory )
            state.cycles += AluToRegisterMemoryCycles<M>;
        T r = alu<T>( op, load<T>( reg ), rm_value );
        if constexpr ( AluOp::Cmp != op )
            store<T>( reg, r );
    }
    else
    {
        if constexpr ( CpuModel::I8086 == M || in_memory )
            state.cycles += AluToRmCycles<M>;
        T r = alu<T>( op, rm_value, load<T>( reg ) );
        if constexpr ( AluOp::Cmp != op && in_memory )
            write_rm_alu<T>( state, rm, r );
        else if constexpr ( AluOp::Cmp != op )
            store<T>( rm, r );
    }
}

template <typename T, i8086::AluOp op, CpuModel M> [[gnu::always_inline]] inline void i8086::alu_acc_imm( LoopState<M> & state )
{
    T imm = 1 == sizeof( T ) ? state.fetch_imm8() : state.fetch_imm16();
    T r = alu<T>( op, static_cast<T>( ax ), imm );
    if constexpr ( AluOp::Cmp != op && 1 == sizeof( T ) )
        set_al( r );
    else if constexpr ( AluOp::Cmp != op )
        ax = r;
}

// 80h-83h; 82h is 80h again and 83h sign-extends its byte. Imm is the size of the immediate;
// 83h has its own case, so the choice is made at compile time. As in alu_modrm, the register
// form is built without the end-of-segment test.
template <typename T, typename Imm, CpuModel M> [[gnu::always_inline]] inline void i8086::alu_modrm_imm( LoopState<M> & state )
{
    uint8_t * dst = get_rm_ptr<T>( state );
    if constexpr ( CpuModel::I8086 == M )
        state.cycles += state.is_direct_address() ? AluImmDirectCycles : AluImmOtherCycles;
    else
        state.cycles += state.rm_is_memory() ? AluImmMemoryCycles80286 : 0;
    T imm;
    if constexpr ( 2 == sizeof( Imm ) )
        imm = state.fetch_imm16();
    else
        imm = static_cast<T>( static_cast<int8_t>( state.fetch_imm8() ) );
    auto op = static_cast<AluOp>( state.reg() );
    if ( state.rm_is_memory() )
    {
        T r = alu<T>( op, read_rm_alu<T>( state, dst ), imm );
        if ( AluOp::Cmp != op )
            write_rm_alu<T>( state, dst, r );
    }
    else
    {
        T r = alu<T>( op, load<T>( dst ), imm );
        if ( AluOp::Cmp != op )
            store<T>( dst, r );
    }
}

template <typename T, CpuModel M> [[gnu::always_inline]] inline void i8086::test_modrm( LoopState<M> & state )
{
    uint8_t * rm = get_rm_ptr<T>( state );
    if ( state.rm_is_memory() )
        state.cycles += TestMemoryCycles<M>;
    op_logic_result<T>( static_cast<T>( load<T>( rm ) & load<T>( get_preg<T>( state.reg() ) ) ) );
}

template <typename T, CpuModel M> [[gnu::always_inline]] inline void i8086::test_acc_imm( LoopState<M> & state )
{
    T imm = 1 == sizeof( T ) ? state.fetch_imm8() : state.fetch_imm16();
    op_logic_result<T>( static_cast<T>( load<T>( get_preg<T>( 0 ) ) & imm ) );
}

template <typename T, CpuModel M> [[gnu::always_inline]] inline void i8086::xchg_modrm( LoopState<M> & state )
{
    uint8_t * rm = get_rm_ptr<T>( state );
    if ( state.rm_is_memory() )
        state.cycles += XchgMemoryCycles<M>;
    uint8_t * reg = get_preg<T>( state.reg() );
    T a = load<T>( rm );
    store<T>( rm, load<T>( reg ) );
    store<T>( reg, a );
}

template <typename T, i8086::Direction dir, CpuModel M> [[gnu::always_inline]] inline void i8086::mov_modrm( LoopState<M> & state )
{
    uint8_t * rm = get_rm_ptr<T>( state );
    if ( state.rm_is_memory() )
        state.cycles += MovMemoryCycles<M>;
    uint8_t * reg = get_preg<T>( state.reg() );
    if constexpr ( Direction::ToReg == dir )
        store<T>( reg, load<T>( rm ) );
    else
        store<T>( rm, load<T>( reg ) );
}

// A0h-A3h: AL/AX to or from [moffs16] in DS or the override segment.
template <typename T, CpuModel M> [[gnu::always_inline]] inline void i8086::mov_acc_moffs( LoopState<M> & state )
{
    uint16_t offset = state.fetch_imm16();
    uint8_t segment = SegmentDS;
    if ( NoPrefix != prefix_segment_override )
    {
        segment = prefix_segment_override;
        state.cycles += SegmentOverrideCycles<M>;
    }
    uint8_t * p = flat_address8<WrapOf<M>>( seg_reg( segment ), offset );
    uint8_t * acc = get_preg<T>( 0 );
    if ( state.toreg() )
        store<T>( p, load<T>( acc ) );
    else
        store<T>( acc, load<T>( p ) );
}

// B0h-BFh, one case per register.
template <typename T, CpuModel M> [[gnu::always_inline]] inline void i8086::mov_reg_imm( LoopState<M> & state, uint8_t reg )
{
    state._bc = 1;
    if constexpr ( 1 == sizeof( T ) )
    {
        // AL-BL are the low bytes of AX-BX, AH-BH their high bytes.
        uint8_t v = state.fetch_imm8();
        uint16_t & word = word_reg( reg & 3 );
        word = static_cast<uint16_t>( reg < 4 ? ( word & 0xFF00 ) | v : ( word & 0x00FF ) | ( v << 8 ) );
    }
    else
        word_reg( reg ) = state.fetch_imm16();
}

// C6h/C7h: _reg is ignored, as by the 8086.
template <typename T, CpuModel M> [[gnu::always_inline]] inline void i8086::mov_rm_imm( LoopState<M> & state )
{
    uint8_t * rm = get_rm_ptr<T>( state );
    T imm = 1 == sizeof( T ) ? state.fetch_imm8() : state.fetch_imm16();
    store<T>( rm, imm );
}

// D0h/D1h shift by one, D2h/D3h by CL. Each opcode has its own case, so the common shift by
// one compiles with its count as a constant.
template <typename T, bool by_cl, CpuModel M> [[gnu::always_inline]] inline void i8086::shift_group( LoopState<M> & state )
{
    uint8_t * rm = get_rm_ptr<T>( state );
    uint8_t count = 1;
    if constexpr ( by_cl )
    {
        count = cl();
        if ( state.rm_is_memory() )
            state.cycles += ShiftByClMemoryCycles<M>;
        state.cycles += static_cast<uint8_t>( count * 4 );
    }
    else if ( state.rm_is_memory() )
        state.cycles += ShiftByOneMemoryCycles<M>;
    store<T>( rm, shift_rotate<T>( state.reg(), load<T>( rm ), count ) );
}

// Extra cycles of group F6h/F7h by _reg, register and memory operand. On the 8086 TEST, NOT
// and NEG cost extra only with a memory operand, MUL, IMUL, DIV and IDIV the same with either;
// on the 80286 each form has its own count.
template <typename T, CpuModel M> inline constexpr uint8_t MathCycles[ 8 ][ 2 ] = {
    { 0, 10 }, { 0, 10 }, { 0, 19 }, { 0, 19 }, { 77, 77 }, { 98, 98 }, { 90, 90 }, { 112, 112 },
};
template <> inline constexpr uint8_t MathCycles<uint16_t, CpuModel::I8086>[ 8 ][ 2 ] = {
    { 0, 10 }, { 0, 10 }, { 0, 19 }, { 0, 19 }, { 133, 133 }, { 154, 154 }, { 162, 162 }, { 184, 184 },
};
template <> inline constexpr uint8_t MathCycles<uint8_t, CpuModel::I80286>[ 8 ][ 2 ] = {
    { 1, 4 }, { 1, 4 }, { 0, 5 }, { 0, 5 }, { 11, 14 }, { 11, 14 }, { 12, 15 }, { 15, 18 },
};
template <> inline constexpr uint8_t MathCycles<uint16_t, CpuModel::I80286>[ 8 ][ 2 ] = {
    { 1, 4 }, { 1, 4 }, { 0, 5 }, { 0, 5 }, { 19, 22 }, { 19, 22 }, { 20, 23 }, { 23, 26 },
};

template <typename T, CpuModel M> [[gnu::always_inline]] inline void i8086::math_group( LoopState<M> & state )
{
    uint8_t * rm = get_rm_ptr<T>( state );
    state.cycles += MathCycles<T, M>[ state.reg() ][ state.rm_is_memory() ];
    T v = load<T>( rm );
    switch ( state.reg() )
    {
        case 0:
        case 1:
        {
            T imm = 1 == sizeof( T ) ? state.fetch_imm8() : state.fetch_imm16();
            op_logic_result<T>( static_cast<T>( v & imm ) );
            break;
        }
        case 2: store<T>( rm, static_cast<T>( ~v ) ); break;
        case 3: store<T>( rm, op_neg<T>( v ) ); break;
        case 4: op_mul<T>( v ); break;
        case 5: op_imul<T>( v ); break;
        case 6:
            if ( !op_div<T>( v ) )
                divide_error( state );
            break;
        case 7:
            if ( !op_idiv<T>( v ) )
                divide_error( state );
            break;
        default: __builtin_unreachable(); // _reg is a 3-bit field
    }
}

template <typename T, CpuModel M> [[gnu::always_inline]] inline void i8086::in_port( const LoopState<M> & state, uint16_t port )
{
    ip = state.ip; // the host's port handlers see the instruction's address
    if constexpr ( 1 == sizeof( T ) )
        set_al( i8086_invoke_in_byte( port ) );
    else
        ax = i8086_invoke_in_word( port );
}

template <typename T, CpuModel M> [[gnu::always_inline]] inline void i8086::out_port( const LoopState<M> & state, uint16_t port )
{
    ip = state.ip;
    if constexpr ( 1 == sizeof( T ) )
        i8086_invoke_out_byte( port, al() );
    else
        i8086_invoke_out_word( port, ax );
}
