#pragma once
// Arithmetic, logic, shifts and rotates with their exact flag effects. Byte and word forms share
// one body; T is uint8_t or uint16_t. Flags the 8086 leaves undefined get this system's fixed
// values, which programs and the tests rely on.

#include "cpu/host_flags.hxx"
#include "cpu/i8086.hxx"
#include "cpu/operands.hxx"

#include <climits>
#include <type_traits>

template <typename T> inline constexpr unsigned bits_of = 8 * sizeof( T );
template <typename T> inline constexpr T top_bit_of = static_cast<T>( 1u << ( bits_of<T> - 1 ) );

template <typename T> inline bool top_bit( T v ) { return v & top_bit_of<T>; }

// OF of d + s + c and of d - s - c: whether the exact signed result leaves the size. Built on
// the compiler's overflow tests, which read the host's own OF. A carry that overflows once
// more brings an overflowed d + s back into range, so the two steps combine by XOR.
template <typename T> [[gnu::always_inline]] inline bool signed_add_overflows( T d, T s, bool carry_in )
{
    using S = std::make_signed_t<T>;
    S partial, result;
    bool first = __builtin_add_overflow( static_cast<S>( d ), static_cast<S>( s ), &partial );
    return first != __builtin_add_overflow( partial, static_cast<S>( carry_in ), &result );
}

template <typename T> [[gnu::always_inline]] inline bool signed_sub_overflows( T d, T s, bool borrow_in )
{
    using S = std::make_signed_t<T>;
    S partial, result;
    bool first = __builtin_sub_overflow( static_cast<S>( d ), static_cast<S>( s ), &partial );
    return first != __builtin_sub_overflow( partial, static_cast<S>( borrow_in ), &result );
}

template <typename T> [[gnu::always_inline]] inline void i8086::set_PSZ( T v )
{
#ifdef VOMEK_HOST_FLAGS
    host_flags::test<T>( v, *this );
#else
    fParityEven = is_parity_even8( static_cast<uint8_t>( v ) );
    fZero = 0 == v;
    fSign = top_bit( v );
#endif
}

// AF: the carry out of bit 3, seen in bit 4 of d ^ s ^ result.
[[gnu::always_inline]] inline void set_auxiliary_carry( i8086 & c, uint8_t sum_bits )
{
#ifdef VOMEK_HOST_FLAGS
    host_flags::auxiliary_carry( sum_bits, c );
#else
    c.fAuxCarry = sum_bits & 0x10;
#endif
}

template <typename T> [[gnu::always_inline]] inline T i8086::op_add( T d, T s, bool carry_in )
{
#ifdef VOMEK_HOST_FLAGS
    T r = host_flags::add<T>( d, s, carry_in, *this );
#else
    uint32_t wide = static_cast<uint32_t>( d ) + s + carry_in;
    T r = static_cast<T>( wide );
    // As a comparison, GCC takes CF from the host's own addition.
    fCarry = wide > static_cast<T>( ~0u );
    fOverflow = signed_add_overflows<T>( d, s, carry_in );
    set_PSZ( r );
#endif
    set_auxiliary_carry( *this, static_cast<uint8_t>( d ^ s ^ r ) );
    return r;
}

template <typename T> [[gnu::always_inline]] inline T i8086::op_sub( T d, T s, bool borrow_in )
{
#ifdef VOMEK_HOST_FLAGS
    T r = host_flags::sub<T>( d, s, borrow_in, *this );
#else
    uint32_t wide = static_cast<uint32_t>( d ) - s - borrow_in;
    T r = static_cast<T>( wide );
    fCarry = static_cast<uint32_t>( d ) < static_cast<uint32_t>( s ) + borrow_in;
    fOverflow = signed_sub_overflows<T>( d, s, borrow_in );
    set_PSZ( r );
#endif
    set_auxiliary_carry( *this, static_cast<uint8_t>( d ^ s ^ r ) );
    return r;
}

template <typename T> inline T i8086::op_logic_result( T r )
{
    reset_carry_overflow();
    set_PSZ( r );
    return r;
}

// The eight two-operand operations; CMP returns d unchanged (callers do not store it).
template <typename T> [[gnu::always_inline]] inline T i8086::alu( AluOp op, T d, T s )
{
    switch ( op )
    {
        case AluOp::Add: return op_add<T>( d, s, false );
        case AluOp::Or: return op_logic_result<T>( static_cast<T>( d | s ) );
        case AluOp::Adc: return op_add<T>( d, s, fCarry );
        case AluOp::Sbb: return op_sub<T>( d, s, fCarry );
        case AluOp::And: return op_logic_result<T>( static_cast<T>( d & s ) );
        case AluOp::Sub: return op_sub<T>( d, s, false );
        case AluOp::Xor: return op_logic_result<T>( static_cast<T>( d ^ s ) );
        case AluOp::Cmp: op_sub<T>( d, s, false ); return d;
        // Every value has its case: the jump table then needs no range test.
        default: __builtin_unreachable();
    }
}

template <typename T> [[gnu::always_inline]] inline T i8086::op_inc( T v )
{
#ifdef VOMEK_HOST_FLAGS
    T r = host_flags::inc<T>( v, *this );
#else
    T r = static_cast<T>( v + 1 );
    fOverflow = static_cast<T>( top_bit_of<T> - 1 ) == v;
    set_PSZ( r );
#endif
    fAuxCarry = 0 == ( r & 0xF ); // the low nibble wrapped: one test instead of a mask and compare
    return r;
}

template <typename T> [[gnu::always_inline]] inline T i8086::op_dec( T v )
{
#ifdef VOMEK_HOST_FLAGS
    T r = host_flags::dec<T>( v, *this );
#else
    T r = static_cast<T>( v - 1 );
    fOverflow = top_bit_of<T> == v;
    set_PSZ( r );
#endif
    fAuxCarry = 0 == ( v & 0xF );
    return r;
}

template <typename T> inline T i8086::op_neg( T v )
{
#ifdef VOMEK_HOST_FLAGS
    T r = host_flags::neg<T>( v, *this );
#else
    T r = static_cast<T>( 0 - v );
    fCarry = 0 != v;
    fOverflow = top_bit_of<T> == v;
    set_PSZ( r );
#endif
    fAuxCarry = 0 != ( v & 0xF );
    return r;
}

// Group D0h-D3h by _reg. The count is not reduced modulo the size, as on an 8086.
template <typename T> inline T i8086::shift_rotate( uint8_t operation, T v, uint8_t count )
{
    constexpr unsigned n = bits_of<T>;
    constexpr bool word = 2 == sizeof( T );
    if ( 0 == count )
    {
        // Word ROL and word SETMO with a zero count clear OF; nothing else changes.
        if ( word && ( 0 == operation || 6 == operation ) )
            fOverflow = false;
        return v;
    }
    T r;
    switch ( operation )
    {
        case 0: // ROL
        {
            unsigned k = count % n;
            r = static_cast<T>( ( v << k ) | ( v >> ( ( n - k ) % n ) ) );
            fCarry = r & 1;
            fOverflow = top_bit( v ) != top_bit( r );
            return r;
        }
        case 1: // ROR
        {
            unsigned k = count % n;
            r = static_cast<T>( ( v >> k ) | ( v << ( ( n - k ) % n ) ) );
            fCarry = top_bit( r );
            fOverflow = top_bit( r ) != top_bit( static_cast<T>( r << 1 ) );
            return r;
        }
        case 2: // RCL: an (n + 1)-bit rotation through CF
        {
            uint32_t wide = v | ( static_cast<uint32_t>( fCarry ) << n );
            unsigned k = count % ( n + 1 );
            wide = ( ( wide << k ) | ( wide >> ( ( n + 1 - k ) % ( n + 1 ) ) ) ) & ( ( 2u << n ) - 1 );
            r = static_cast<T>( wide );
            fCarry = wide >> n;
            fOverflow = fCarry != top_bit( r );
            return r;
        }
        case 3: // RCR
        {
            uint32_t wide = v | ( static_cast<uint32_t>( fCarry ) << n );
            unsigned k = count % ( n + 1 );
            wide = ( ( wide >> k ) | ( wide << ( ( n + 1 - k ) % ( n + 1 ) ) ) ) & ( ( 2u << n ) - 1 );
            r = static_cast<T>( wide );
            fCarry = wide >> n;
            fOverflow = top_bit( r ) != top_bit( static_cast<T>( r << 1 ) );
            return r;
        }
        case 4: // SAL/SHL
#ifdef VOMEK_HOST_FLAGS
            if ( __builtin_constant_p( count ) && 1 == count )
                return host_flags::shift_left_once<T>( v, *this );
#endif
            if ( count <= n )
            {
                uint32_t wide = static_cast<uint32_t>( v ) << count;
                r = static_cast<T>( wide );
                fCarry = ( wide >> n ) & 1;
                fOverflow = top_bit( v ) != top_bit( r );
            }
            else
            {
                r = 0;
                if constexpr ( !word )
                    fCarry = false;
            }
            set_PSZ( r );
            return r;
        case 5: // SHR
#ifdef VOMEK_HOST_FLAGS
            if ( __builtin_constant_p( count ) && 1 == count )
                return host_flags::shift_right_once<T>( v, *this );
#endif
            if ( count <= n )
            {
                r = static_cast<T>( static_cast<uint32_t>( v ) >> count );
                fCarry = ( static_cast<uint32_t>( v ) >> ( count - 1 ) ) & 1;
                fOverflow = top_bit( v );
            }
            else
                r = 0;
            set_PSZ( r );
            return r;
        case 6: // SETMO: all ones, whatever the operand
            r = static_cast<T>( ~0u );
            reset_carry_overflow();
            set_PSZ( r );
            return r;
        case 7: // SAR
        {
            using S = std::make_signed_t<T>;
            unsigned k = count < n ? count : n;
            int32_t sv = static_cast<S>( v );
            fCarry = ( sv >> ( k - 1 ) ) & 1;
            r = static_cast<T>( sv >> ( k < n ? k : n - 1 ) );
            fOverflow = false;
            set_PSZ( r );
            return r;
        }
        default: __builtin_unreachable(); // operation is a 3-bit field
    }
}

// The 286 takes shift and rotate counts modulo 32.
inline constexpr uint8_t ShiftCountMask80286 = 0x1F;

// The 286's member `operation` of group D0h-D3h by a count of 1 to 31; /6 is SHL again. The flags
// are those of the last of the single-bit steps the count stands for: past the operand's width SHL
// and SHR have shifted a 0 into CF, SHR leaves OF clear after more than one step, and ROL and SHL
// set OF from the result's top bit and CF.
template <typename T> inline T i8086::shift_rotate_80286( uint8_t operation, T v, uint8_t count )
{
    constexpr unsigned n = 8 * sizeof( T );
    if ( 6 == operation )
        operation = 4;
    T r = shift_rotate<T>( operation, v, count );
    bool top = r >> ( n - 1 );
    if ( 4 == operation )
    {
        if ( count > n )
            fCarry = false;
        fOverflow = top != fCarry;
    }
    else if ( 5 == operation )
    {
        if ( count > n )
            fCarry = false;
        fOverflow = 1 == count && ( v >> ( n - 1 ) );
    }
    else if ( 0 == operation )
        fOverflow = top != fCarry;
    return r;
}

// MUL and IMUL report in PF from AL, ZF from AX alone and SF from AL (byte MUL) or AX.
template <typename T> [[gnu::always_inline]] inline void i8086::op_mul( T v )
{
    if constexpr ( 1 == sizeof( T ) )
    {
        ax = static_cast<uint16_t>( al() * v );
        fCarry = fOverflow = 0 != ah();
    }
    else
    {
        uint32_t product = static_cast<uint32_t>( ax ) * v;
        ax = static_cast<uint16_t>( product );
        dx = static_cast<uint16_t>( product >> 16 );
        fCarry = fOverflow = 0 != dx;
    }
    set_PSZ<uint16_t>( ax );
    if constexpr ( 1 == sizeof( T ) )
        fSign = al() & 0x80;
}

template <typename T> [[gnu::always_inline]] inline void i8086::op_imul( T v )
{
    if constexpr ( 1 == sizeof( T ) )
    {
        int32_t product = static_cast<int8_t>( al() ) * static_cast<int8_t>( v );
        ax = static_cast<uint16_t>( product );
        fCarry = fOverflow = product < -128 || product > 127;
    }
    else
    {
        int32_t product = static_cast<int16_t>( ax ) * static_cast<int16_t>( v );
        ax = static_cast<uint16_t>( product );
        dx = static_cast<uint16_t>( static_cast<uint32_t>( product ) >> 16 );
        fCarry = fOverflow = product < -32768 || product > 32767;
    }
    set_PSZ<uint16_t>( ax );
}

// Both divides return false for a divide error, leaving AX and DX as they were.
template <typename T> [[gnu::always_inline]] inline bool i8086::op_div( T v )
{
    if ( 0 == v )
        return false;
    if constexpr ( 1 == sizeof( T ) )
    {
        unsigned quotient = ax / v;
        if ( quotient > 0xFF )
            return false;
        ax = static_cast<uint16_t>( ( ( ax % v ) << 8 ) | quotient );
    }
    else
    {
        uint32_t dividend = ( static_cast<uint32_t>( dx ) << 16 ) | ax;
        uint32_t quotient = dividend / v;
        if ( quotient > 0xFFFF )
            return false;
        dx = static_cast<uint16_t>( dividend % v );
        ax = static_cast<uint16_t>( quotient );
    }
    return true;
}

// The quotient's range excludes the most negative value, as on an 8086; a repeat prefix in
// front of IDIV negates the stored quotient, another 8086 quirk. 32-bit host division: the one
// quotient that does not fit, INT_MIN / -1, is out of range anyway.
template <typename T> [[gnu::always_inline]] inline bool i8086::op_idiv( T v )
{
    using S = std::make_signed_t<T>;
    int32_t divisor = static_cast<S>( v );
    constexpr int32_t limit = 1 == sizeof( T ) ? 127 : 32767;
    int32_t dividend = 1 == sizeof( T ) ? static_cast<int16_t>( ax )
                                        : static_cast<int32_t>( ( static_cast<uint32_t>( dx ) << 16 ) | ax );
    if ( 0 == divisor || ( -1 == divisor && INT_MIN == dividend ) )
        return false;
    int32_t quotient = dividend / divisor;
    int32_t remainder = dividend % divisor;
    if ( quotient < -limit || quotient > limit )
        return false;
    if ( NoPrefix != prefix_repeat_opcode )
        quotient = -quotient;
    store_signed_division<T>( quotient, remainder );
    return true;
}

// AL and AH for a byte, AX and DX for a word.
template <typename T> [[gnu::always_inline]] inline void i8086::store_signed_division( int32_t quotient, int32_t remainder )
{
    if constexpr ( 1 == sizeof( T ) )
        ax = static_cast<uint16_t>( ( ( remainder & 0xFF ) << 8 ) | ( quotient & 0xFF ) );
    else
    {
        ax = static_cast<uint16_t>( quotient );
        dx = static_cast<uint16_t>( remainder );
    }
}
