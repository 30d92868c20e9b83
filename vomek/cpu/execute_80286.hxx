#pragma once
// The 80286 in real mode: the 80186 additions (PUSH imm, IMUL imm, shifts by imm, ENTER/LEAVE,
// PUSHA/POPA, BOUND, INS/OUTS), the 0Fh group, and the forms it executes otherwise than the
// 8086: undefined opcodes and forms raise interrupt 6, faults return to the faulting
// instruction, shift counts are taken modulo 32, PUSH SP pushes SP as it was, and LOCK is a
// prefix. Everything else is the 8086's switch (execute.hxx).

#include "cpu/execute.hxx"

#include <limits>
#include <type_traits>

inline constexpr uint8_t InvalidOpcodeVector = 6;
inline constexpr uint8_t BoundRangeVector = 5;
inline constexpr uint8_t DivideErrorVector = 0;
inline constexpr uint8_t SegmentOverrunVector = 13;
inline constexpr uint8_t EnterLevelMask = 0x1F;
inline constexpr uint16_t MswProtectionEnable = 0x0001;
inline constexpr uint16_t MswTaskSwitched = 0x0008;
inline constexpr uint16_t MswLoadableBits = 0x000F;

// A fault returns to the instruction itself, its prefixes included.
inline void i8086::fault_80286( LoopState286 & state, uint8_t vector )
{
    ip = fault_ip;
    op_interrupt( vector, 0 );
    state.ip = ip;
    state.control_moved_far();
}

// The offset of the instruction's ModR/M memory operand, computed aside: state is unchanged.
inline uint16_t i8086::operand_offset_80286( const LoopState286 & state )
{
    LoopState286 probe = state;
    probe._bc = 2;
    uint16_t unused_segment_value;
    return rm_offset( probe, unused_segment_value );
}

// A word at offset FFFFh of its segment raises interrupt 13 before the instruction does
// anything; true when it did.
inline bool i8086::word_access_wraps( LoopState286 & state, size_t opcode )
{
    bool wraps = false;
    switch ( word_access_of_80286.access[ opcode ] )
    {
        case WordAccess::ModRM:
        case WordAccess::FarPointer:
            if ( state.rm_is_memory() )
            {
                uint16_t offset = operand_offset_80286( state );
                // Group FFh has its second word in CALL and JMP far (/3, /5) only.
                bool two_words = WordAccess::FarPointer == word_access_of_80286.access[ opcode ] &&
                    ( 0xFF != opcode || 3 == state.reg() || 5 == state.reg() );
                wraps = 0xFFFF == offset || ( two_words && 0xFFFD == offset );
            }
            break;
        case WordAccess::Moffs: wraps = 0xFFFF == load16( state._pcode + 1 ); break;
        case WordAccess::Leave: wraps = 0xFFFF == bp; break;
        case WordAccess::Pop:
            if ( sp & 1 )
                for ( uint8_t i = 0; i < word_access_of_80286.pops[ opcode ] && !wraps; i++ )
                    wraps = 0xFFFF == static_cast<uint16_t>( sp + 2 * i );
            break;
        default: break;
    }
    if ( wraps )
        fault_80286( state, SegmentOverrunVector );
    return wraps;
}

// Word string instructions fault (interrupt 13) on the element whose word lies at offset
// FFFFh, after the elements before it: so they run one element at a time. The faulting element
// has moved the index registers of its accesses up to the failing one (CMPS reads ES:DI
// first), and under a repeat prefix has counted CX down once for a failing read, twice for a
// failing write, and not at all in CMPS.
template <i8086::StringOp op> inline void i8086::word_string_80286( LoopState286 & state )
{
    const uint8_t repeat = prefix_repeat_opcode;
    const auto step = static_cast<uint16_t>( fDirection ? -2 : 2 );
    const uint16_t counted = NoPrefix == repeat ? 0 : 1;
    auto wraps = [ this, step, counted ]() {
        auto advance = [ this ]( uint16_t & index, uint16_t by ) { index = static_cast<uint16_t>( index + by ); };
        if constexpr ( StringOp::Cmps == op )
        {
            if ( 0xFFFF != di && 0xFFFF != si )
                return false;
            if ( 0xFFFF != di )
                advance( si, step );
            advance( di, step );
        }
        else if constexpr ( StringOp::Movs == op )
        {
            if ( 0xFFFF != di && 0xFFFF != si )
                return false;
            advance( si, step );
            if ( 0xFFFF == static_cast<uint16_t>( si - step ) )
                advance( cx, static_cast<uint16_t>( -counted ) );
            else
            {
                advance( di, step );
                advance( cx, static_cast<uint16_t>( -2 * counted ) );
            }
        }
        else
        {
            uint16_t & index = StringOp::Lods == op ? si : di;
            if ( 0xFFFF != index )
                return false;
            advance( index, step );
            advance( cx, static_cast<uint16_t>( -( StringOp::Stos == op ? 2 : 1 ) * counted ) );
        }
        return true;
    };
    if ( NoPrefix == repeat )
    {
        if ( wraps() )
            fault_80286( state, SegmentOverrunVector );
        else
            state.cycles += string_instruction<uint16_t, op>();
        return;
    }
    prefix_repeat_opcode = NoPrefix;
    while ( 0 != cx )
    {
        if ( wraps() )
        {
            fault_80286( state, SegmentOverrunVector );
            break;
        }
        state.cycles += string_step<uint16_t, op>();
        cx--;
        if ( ( StringOp::Cmps == op || StringOp::Scas == op ) && fZero != ( 0xF3 == repeat ) )
            break;
    }
    prefix_repeat_opcode = repeat;
}

// An instruction longer than 10 bytes, its prefixes included, raises interrupt 13 unexecuted.
inline bool i8086::too_long_80286( LoopState286 & state, uint16_t prefixes )
{
    bool too_long = prefixes + lengths_of_80286.of( state._pcode ) > LongestInstruction80286;
    if ( too_long )
        fault_80286( state, SegmentOverrunVector );
    return too_long;
}

inline void i8086::push_all()
{
    uint16_t old_sp = sp;
    push( ax );
    push( cx );
    push( dx );
    push( bx );
    push( old_sp );
    push( bp );
    push( si );
    push( di );
}

// The SP word on the stack is skipped.
inline void i8086::pop_all()
{
    di = pop();
    si = pop();
    bp = pop();
    sp = static_cast<uint16_t>( sp + 2 );
    bx = pop();
    dx = pop();
    cx = pop();
    ax = pop();
}

// The signed register must lie within the two words of the operand, else interrupt 5.
inline void i8086::bound( LoopState286 & state )
{
    if ( !state.rm_is_memory() )
    {
        fault_80286( state, InvalidOpcodeVector );
        return;
    }
    uint8_t * p = get_rm_ptr<uint16_t>( state );
    auto lower = static_cast<int16_t>( read_word( state, p ) );
    auto upper = static_cast<int16_t>( add_two_wrap( p, state._effective_offset ) );
    auto index = static_cast<int16_t>( *reg16_pointers[ state.reg() ] );
    if ( index < lower || index > upper )
        fault_80286( state, BoundRangeVector );
}

// 69h and 6Bh: reg = r/m * imm, CF and OF set when the product does not fit 16 bits.
template <typename Imm> inline void i8086::imul_imm( LoopState286 & state )
{
    uint8_t * rm = get_rm_ptr<uint16_t>( state );
    int32_t a = static_cast<int16_t>( load16( rm ) );
    int32_t b;
    if constexpr ( 2 == sizeof( Imm ) )
        b = static_cast<int16_t>( state.fetch_imm16() );
    else
        b = static_cast<int8_t>( state.fetch_imm8() );
    int32_t product = a * b;
    auto r = static_cast<uint16_t>( product );
    *reg16_pointers[ state.reg() ] = r;
    fCarry = fOverflow = product != static_cast<int16_t>( r );
    set_PSZ<uint16_t>( r );
}

// C8h: ENTER size, level, with the level taken modulo 32.
inline void i8086::enter( LoopState286 & state )
{
    uint16_t size = load16( state._pcode + 1 );
    uint8_t level = state._pcode[ 3 ] & EnterLevelMask;
    state._bc = 4;
    push( bp );
    uint16_t frame = sp;
    if ( level > 0 )
    {
        for ( uint8_t i = 1; i < level; i++ )
        {
            bp = static_cast<uint16_t>( bp - 2 );
            // Byte by byte: at offset FFFFh the high byte is at offset 0000h.
            push( static_cast<uint16_t>( mbyte( ss, bp ) | ( mbyte( ss, static_cast<uint16_t>( bp + 1 ) ) << 8 ) ) );
        }
        push( frame );
    }
    bp = frame;
    sp = static_cast<uint16_t>( sp - size );
}

// Where the count of a shift comes from.
inline constexpr uint8_t CountOne = 0, CountCl = 1, CountImm = 2;

// D0h/D1h by 1, C0h/C1h by imm8, D2h/D3h by CL; the count is taken modulo 32, and a count of 0
// changes nothing.
template <typename T, uint8_t count_from> inline void i8086::shift_group_80286( LoopState286 & state )
{
    uint8_t * rm = get_rm_ptr<T>( state );
    uint8_t count = 1;
    if constexpr ( CountCl == count_from )
        count = cl() & ShiftCountMask80286;
    else if constexpr ( CountImm == count_from )
        count = state.fetch_imm8() & ShiftCountMask80286;
    if ( state.rm_is_memory() )
        state.cycles += CountOne == count_from ? ShiftByOneMemoryCycles<CpuModel::I80286> : ShiftByClMemoryCycles<CpuModel::I80286>;
    state.cycles += count;
    if ( 0 != count )
        store<T>( rm, shift_rotate_80286<T>( state.reg(), load<T>( rm ), count ) );
}

// The quotient may be the most negative value, and a repeat prefix changes nothing.
template <typename T> inline bool i8086::op_idiv_80286( T v )
{
    using S = std::make_signed_t<T>;
    int64_t divisor = static_cast<S>( v );
    int64_t dividend = 1 == sizeof( T ) ? static_cast<int16_t>( ax )
                                        : static_cast<int32_t>( ( static_cast<uint32_t>( dx ) << 16 ) | ax );
    if ( 0 == divisor )
        return false;
    int64_t quotient = dividend / divisor;
    int64_t remainder = dividend % divisor;
    if ( quotient < std::numeric_limits<S>::min() || quotient > std::numeric_limits<S>::max() )
        return false;
    store_signed_division<T>( static_cast<int32_t>( quotient ), static_cast<int32_t>( remainder ) );
    return true;
}

// F6h/F7h: the divides fault to the instruction itself.
template <typename T> inline void i8086::math_group_80286( LoopState286 & state )
{
    if ( state.reg() < 6 )
    {
        math_group<T>( state );
        return;
    }
    uint8_t * rm = get_rm_ptr<T>( state );
    state.cycles += MathCycles<T, CpuModel::I80286>[ state.reg() ][ state.rm_is_memory() ];
    T v = load<T>( rm );
    if ( !( 6 == state.reg() ? op_div<T>( v ) : op_idiv_80286<T>( v ) ) )
        fault_80286( state, DivideErrorVector );
}

// 6Ch-6Fh: INS to ES:DI, OUTS from DS:SI (or the override), through port DX, repeated CX
// times under a repeat prefix. A word at offset FFFFh faults (interrupt 13) instead of its access.
inline constexpr uint8_t PortStringElementCycles = 4;

template <typename T, bool input> inline void i8086::port_string( LoopState286 & state )
{
    const bool repeat = NoPrefix != prefix_repeat_opcode;
    if ( repeat && 0 == cx )
        return;
    const auto step = static_cast<uint16_t>( fDirection ? -static_cast<int>( sizeof( T ) ) : static_cast<int>( sizeof( T ) ) );
    ip = state.ip; // the host's port handlers see the instruction's address
    do
    {
        if constexpr ( input )
        {
            if ( 2 == sizeof( T ) && 0xFFFF == di )
            {
                di = static_cast<uint16_t>( di + step ); // as STOSW does
                if ( repeat )
                    cx = static_cast<uint16_t>( cx - 2 );
                fault_80286( state, SegmentOverrunVector );
                return;
            }
            if constexpr ( 1 == sizeof( T ) )
                setmbyte( es, di, i8086_invoke_in_byte( dx ) );
            else
                setmword( es, di, i8086_invoke_in_word( dx ) );
            di = static_cast<uint16_t>( di + step );
        }
        else
        {
            if ( 2 == sizeof( T ) && 0xFFFF == si )
            {
                si = static_cast<uint16_t>( si + step );
                if ( repeat )
                    cx--;
                fault_80286( state, SegmentOverrunVector );
                return;
            }
            uint8_t * p = string_source_pointer( si );
            if constexpr ( 1 == sizeof( T ) )
                i8086_invoke_out_byte( dx, *p );
            else
                i8086_invoke_out_word( dx, load16( p ) );
            si = static_cast<uint16_t>( si + step );
        }
        state.cycles += PortStringElementCycles;
        if ( repeat )
            cx--;
    } while ( repeat && 0 != cx );
}

// SGDT and SIDT store the 24-bit base with FFh as its fourth byte.
inline void i8086::store_table_register( uint8_t * p, uint16_t limit, uint32_t base )
{
    store16( p, limit );
    p[ 2 ] = static_cast<uint8_t>( base );
    p[ 3 ] = static_cast<uint8_t>( base >> 8 );
    p[ 4 ] = static_cast<uint8_t>( base >> 16 );
    p[ 5 ] = 0xFF;
}

// 0Fh: in real mode the descriptor table registers and the MSW load and store; the
// instructions of protected mode (0F 00, LAR, LSL) and the rest raise interrupt 6.
inline void i8086::group_0f( LoopState286 & state )
{
    uint8_t second = state._b1();
    if ( 0x06 == second ) // CLTS
    {
        msw &= static_cast<uint16_t>( ~MswTaskSwitched );
        state._bc = 2;
        return;
    }
    if ( 0x01 != second )
    {
        fault_80286( state, InvalidOpcodeVector );
        return;
    }
    // From here the ModR/M byte is the third byte: decoding goes on one byte further.
    state._pcode++;
    state.ip = static_cast<uint16_t>( state.ip + 1 );
    uint8_t operation = state.reg();
    bool table_register = operation < 4;
    if ( 5 == operation || 7 == operation || ( table_register && !state.rm_is_memory() ) )
    {
        fault_80286( state, InvalidOpcodeVector );
        return;
    }
    // An operand running past offset FFFFh raises interrupt 13, as a word at FFFFh does.
    constexpr unsigned TableRegisterBytes = 6, MswBytes = 2;
    if ( state.rm_is_memory() && operand_offset_80286( state ) > 0x10000 - ( table_register ? TableRegisterBytes : MswBytes ) )
    {
        fault_80286( state, SegmentOverrunVector );
        return;
    }
    uint8_t * p = get_rm_ptr<uint16_t>( state );
    switch ( operation )
    {
        case 0: store_table_register( p, gdtr_limit, gdtr_base ); break;
        case 1: store_table_register( p, idtr_limit, idtr_base ); break;
        case 2:
            gdtr_limit = load16( p );
            gdtr_base = p[ 2 ] | ( p[ 3 ] << 8 ) | ( p[ 4 ] << 16 );
            break;
        case 3:
            idtr_limit = load16( p );
            idtr_base = p[ 2 ] | ( p[ 3 ] << 8 ) | ( p[ 4 ] << 16 );
            break;
        case 4: store16( p, msw ); break;
        default: // LMSW: PE, once set, stays set
        {
            uint16_t loaded = load16( p ) & MswLoadableBits;
            msw = static_cast<uint16_t>( ( msw & ~MswLoadableBits ) | loaded | ( msw & MswProtectionEnable ) );
            if ( msw & MswProtectionEnable )
            {
                ip = state.ip;
                i8086_hard_exit( "the program switched the 80286 to protected mode, which is not emulated\n" );
            }
            break;
        }
    }
}

inline i8086::Step i8086::execute_80286( size_t opcode, LoopState286 & state )
{
    switch ( opcode )
    {
        case 0x0F: group_0f( state ); break;
        case 0x27: op_daa_80286(); break;
        case 0x2F: op_das_80286(); break;
        case 0x37: op_aaa_80286(); break;
        case 0x3F: op_aas_80286(); break;
        case 0xA5: word_string_80286<StringOp::Movs>( state ); break;
        case 0xA7: word_string_80286<StringOp::Cmps>( state ); break;
        case 0xAB: word_string_80286<StringOp::Stos>( state ); break;
        case 0xAD: word_string_80286<StringOp::Lods>( state ); break;
        case 0xAF: word_string_80286<StringOp::Scas>( state ); break;
        case 0x54: push( sp ); break; // SP as it was before the push
        case 0x60: push_all(); break;
        case 0x61: pop_all(); break;
        case 0x62: bound( state ); break;
        case 0x68:
            state._bc = 3;
            push( load16( state._pcode + 1 ) );
            break;
        case 0x69: imul_imm<uint16_t>( state ); break;
        case 0x6A:
            state._bc = 2;
            push( static_cast<uint16_t>( static_cast<int8_t>( state._b1() ) ) );
            break;
        case 0x6B: imul_imm<uint8_t>( state ); break;
        case 0x6C: port_string<uint8_t, true>( state ); break;
        case 0x6D: port_string<uint16_t, true>( state ); break;
        case 0x6E: port_string<uint8_t, false>( state ); break;
        case 0x6F: port_string<uint16_t, false>( state ); break;
        case 0x8C: // only ES, CS, SS and DS exist
            if ( state.reg() > SegmentDS )
                fault_80286( state, InvalidOpcodeVector );
            else
                mov_sreg_modrm( state );
            break;
        case 0x8E: // nor can CS be loaded so
            if ( state.reg() > SegmentDS || SegmentCS == state.reg() )
                fault_80286( state, InvalidOpcodeVector );
            else
                mov_sreg_modrm( state );
            break;
        case 0x8D:
            if ( state.rm_is_memory() )
                lea( state );
            else
                fault_80286( state, InvalidOpcodeVector );
            break;
        case 0x8F:
            if ( 0 == state.reg() )
                pop_rm( state );
            else
                fault_80286( state, InvalidOpcodeVector );
            break;
        case 0xC0: shift_group_80286<uint8_t, CountImm>( state ); break;
        case 0xC1: shift_group_80286<uint16_t, CountImm>( state ); break;
        case 0xC4:
        case 0xC5:
            if ( state.rm_is_memory() )
                load_far_pointer( state, 0xC4 == opcode ? SegmentES : SegmentDS );
            else
                fault_80286( state, InvalidOpcodeVector );
            break;
        case 0xC6:
        case 0xC7:
            if ( 0 != state.reg() )
                fault_80286( state, InvalidOpcodeVector );
            else if ( 0xC6 == opcode )
                mov_rm_imm<uint8_t>( state );
            else
                mov_rm_imm<uint16_t>( state );
            break;
        case 0xC8: enter( state ); break;
        case 0xC9: // LEAVE
            sp = bp;
            bp = pop();
            break;
        case 0xD0: shift_group_80286<uint8_t, CountOne>( state ); break;
        case 0xD1: shift_group_80286<uint16_t, CountOne>( state ); break;
        case 0xD2: shift_group_80286<uint8_t, CountCl>( state ); break;
        case 0xD3: shift_group_80286<uint16_t, CountCl>( state ); break;
        case 0xD4:
            state._bc = 2;
            if ( !op_aam( state._b1() ) )
                fault_80286( state, DivideErrorVector );
            break;
        case 0xF0:
        case 0xF1: return Step::Prefix; // LOCK
        case 0xF6: math_group_80286<uint8_t>( state ); break;
        case 0xF7: math_group_80286<uint16_t>( state ); break;
        case 0xFE:
            if ( state.reg() < 2 )
                inc_dec_group8( state );
            else
                fault_80286( state, InvalidOpcodeVector );
            break;
        case 0xFF:
            if ( ( 3 == state.reg() || 5 == state.reg() ) && !state.rm_is_memory() )
                fault_80286( state, InvalidOpcodeVector );
            else if ( state.reg() >= 6 ) // PUSH SP pushes SP as it was
            {
                uint8_t * rm = get_rm_ptr<uint16_t>( state );
                state.cycles += WordGroupCycles<CpuModel::I80286>[ state.reg() ][ state.rm_is_memory() ];
                push( load16( rm ) );
            }
            else
                word_group( state );
            break;
        default: fault_80286( state, InvalidOpcodeVector ); break; // 63h-67h
    }
    if ( 0 == state._bc )
        return state.far_transfer ? Step::Transfer : Step::Next;
    return Step::Next;
}
