#pragma once
// Instruction fetch, ModR/M decoding and operand access. Operand pointers are byte pointers
// into `memory` or into a register; words are read and written with load16/store16 because
// memory operands may sit at odd addresses.

#include "cpu/i8086.hxx"

#include <cassert>

template <typename T> inline T load( const uint8_t * p )
{
    if constexpr ( 1 == sizeof( T ) )
        return *p;
    else
        return load16( p );
}

template <typename T> inline void store( uint8_t * p, T v )
{
    if constexpr ( 1 == sizeof( T ) )
        *p = v;
    else
        store16( p, v );
}

inline uint16_t & i8086::seg_reg( uint8_t n )
{
    static constexpr uint16_t i8086::*segments[ 4 ] = { &i8086::es, &i8086::cs, &i8086::ss, &i8086::ds };
    return this->*segments[ n & 3 ];
}

// Cycles of the address computation by _mod (0..2) and _rm; this system's own timing model.
inline constexpr uint8_t address_cycles[ 3 ][ 8 ] = {
    { 7, 7, 8, 8, 6, 6, 5, 6 },
    { 11, 11, 12, 12, 10, 10, 10, 10 },
    { 12, 12, 13, 13, 11, 11, 11, 11 },
};

// The same by the whole ModR/M byte (the _reg bits ignored, register operands 0), so that the
// loop looks the cycles up with the byte it already has instead of splitting it first.
struct AddressCyclesByModRM
{
    uint8_t cycles[ 256 ];
    constexpr AddressCyclesByModRM() : cycles()
    {
        for ( unsigned b = 0; b < 0xC0; b++ )
            cycles[ b ] = address_cycles[ b >> 6 ][ b & 7 ];
    }
};
inline constexpr AddressCyclesByModRM address_cycles_by_modrm;

// The word register by encoding number. With a constant number this names the field itself,
// which the compiler knows overlaps no other field, while a store through the pointer tables
// may reach any field of `cpu`; the register-numbered opcodes use it.
[[gnu::always_inline]] inline uint16_t & i8086::word_reg( uint8_t n )
{
    static constexpr uint16_t i8086::*words[ 8 ] = { &i8086::ax, &i8086::cx, &i8086::dx, &i8086::bx,
                                                     &i8086::sp, &i8086::bp, &i8086::si, &i8086::di };
    return this->*words[ n & 7 ];
}

constexpr uint8_t SegmentES = 0, SegmentCS = 1, SegmentSS = 2, SegmentDS = 3;
constexpr uint8_t NoPrefix = 0xFF;
// What a segment override adds where it is used; the 80286 spends nothing on it.
template <CpuModel M> inline constexpr uint8_t SegmentOverrideCycles = CpuModel::I8086 == M ? 2 : 0;

// Offset of the memory operand (_mod 0..2) in 16 bits, also kept in _effective_offset (0 for
// the direct address: word accesses through it never take the end-of-segment wrap); grows _bc
// by the displacement and reports the value of the default segment, DS or SS, read as the
// field itself. _bc already counts the opcode and ModR/M bytes.
template <CpuModel M>
[[gnu::always_inline]] inline uint16_t i8086::rm_offset( LoopState<M> & state, uint16_t & default_segment_value )
{
    assert( state.mod() < 3 && state.rm() < 8 );
    if constexpr ( CpuModel::I8086 == M )
        state.cycles += address_cycles_by_modrm.cycles[ state._b1() ];
    else // the 286 computes addresses apart, but base + index + displacement costs one more
        state.cycles += ( state.mod() != 0 && state.rm() < 4 ) ? 1 : 0;
    uint16_t base;
    default_segment_value = ds;
    switch ( state.rm() )
    {
        case 0: base = static_cast<uint16_t>( bx + si ); break;
        case 1: base = static_cast<uint16_t>( bx + di ); break;
        case 2:
            base = static_cast<uint16_t>( bp + si );
            default_segment_value = ss;
            break;
        case 3:
            base = static_cast<uint16_t>( bp + di );
            default_segment_value = ss;
            break;
        case 4: base = si; break;
        case 5: base = di; break;
        case 6:
            if ( 0 == state.mod() )
            {
                state._bc += 2;
                state._effective_offset = 0;
                return load16( state._pcode + 2 );
            }
            base = bp;
            default_segment_value = ss;
            break;
        default: base = bx; break;
    }
    // _mod is 0, 1 or 2 here, so a displacement form needs one more test, not two.
    uint16_t offset = base;
    if ( 0 != state.mod() )
    {
        if ( 1 == state.mod() )
        {
            state._bc += 1;
            offset = static_cast<uint16_t>( base + static_cast<int8_t>( state._pcode[ 2 ] ) );
        }
        else
        {
            state._bc += 2;
            offset = static_cast<uint16_t>( base + load16( state._pcode + 2 ) );
        }
    }
    state._effective_offset = offset;
    return offset;
}

// Pointer to the memory operand, its segment from the override or the default.
template <CpuModel M> [[gnu::always_inline]] inline uint8_t * i8086::rm_memory_pointer( LoopState<M> & state )
{
    uint16_t segment_value;
    uint16_t offset = rm_offset( state, segment_value );
    if ( NoPrefix != prefix_segment_override )
    {
        segment_value = seg_reg( prefix_segment_override );
        state.cycles += SegmentOverrideCycles<M>;
    }
    return flat_address8<WrapOf<M>>( segment_value, offset );
}

// The register number as a host word: taken as a byte, GCC computed the field once more for
// the table index of the register operand.
template <typename T> inline uint8_t * i8086::get_preg( size_t reg )
{
    if constexpr ( 1 == sizeof( T ) )
        return reg8_pointers[ reg ];
    else
        return reinterpret_cast<uint8_t *>( reg16_pointers[ reg ] );
}

// Byte form only for byte instructions, word form for word instructions and the segment
// register moves and LES, which are even opcodes.
template <typename T, CpuModel M> [[gnu::always_inline]] inline uint8_t * i8086::get_rm_ptr( LoopState<M> & state )
{
    assert( ( 2 == sizeof( T ) ) ==
            ( state.isword() || 0x8C == state._b0() || 0x8E == state._b0() || 0xC4 == state._b0() || 0x62 == state._b0() ) );
    state._bc = 2;
    if ( !state.rm_is_memory() )
    {
        state._effective_offset = 0;
        return get_preg<T>( state.rm() );
    }
    return rm_memory_pointer( state );
}

// The word at an operand of the arithmetic group, LES and LDS: at offset FFFFh the high byte
// comes from offset 0000h of the same segment, as on an 8086.
template <CpuModel M> [[gnu::always_inline]] inline uint16_t i8086::read_word( const LoopState<M> & state, const uint8_t * p )
{
    if ( 0xFFFF != state._effective_offset ) [[likely]]
        return load16( p );
    uint32_t high = ( static_cast<uint32_t>( p - memory ) - 0xFFFF ) & address_mask<WrapOf<M>>();
    return static_cast<uint16_t>( p[ 0 ] | ( memory[ high ] << 8 ) );
}

template <CpuModel M> [[gnu::always_inline]] inline void i8086::write_word( const LoopState<M> & state, uint8_t * p, uint16_t v )
{
    if ( 0xFFFF != state._effective_offset ) [[likely]]
    {
        store16( p, v );
        return;
    }
    uint32_t high = ( static_cast<uint32_t>( p - memory ) - 0xFFFF ) & address_mask<WrapOf<M>>();
    p[ 0 ] = static_cast<uint8_t>( v );
    memory[ high ] = static_cast<uint8_t>( v >> 8 );
}

// get_rm_ptr sets _effective_offset to 0 for a register operand, so registers always take the
// plain path.
template <typename T, CpuModel M> [[gnu::always_inline]] inline T i8086::read_rm_alu( const LoopState<M> & state, const uint8_t * p )
{
    if constexpr ( 1 == sizeof( T ) )
        return *p;
    else
        return read_word( state, p );
}

template <typename T, CpuModel M>
[[gnu::always_inline]] inline void i8086::write_rm_alu( const LoopState<M> & state, uint8_t * p, T v )
{
    if constexpr ( 1 == sizeof( T ) )
        *p = v;
    else
        write_word( state, p, v );
}

template <CpuModel M> [[gnu::always_inline]] inline void i8086::jump_to( LoopState<M> & state, uint16_t target )
{
    state.ip = target;
    state.control_moved();
}

template <CpuModel M> [[gnu::always_inline]] inline void i8086::jump_far( LoopState<M> & state, uint16_t segment, uint16_t offset )
{
    cs = segment;
    state.ip = offset;
    state.control_moved_far();
}
