#pragma once
// An x86-64 host sets CF, OF, PF, ZF and SF of its own additions, subtractions, negations,
// increments, decrements, tests and single-bit shifts exactly as an 8086 does (PF from the low
// byte, CF as borrow for subtractions), so there the arithmetic takes them from the host's
// condition codes: one host instruction and one store per flag instead of computing each. GCC
// has no output for AF; auxiliary_carry tests its bit. Elsewhere, or with VOMEK_PORTABLE_FLAGS
// (the sanitizer build checks that path against the same tests), alu.hxx computes every flag.

#include "cpu/i8086.hxx"

#include <cstdint>

#if defined( __x86_64__ ) && defined( __GCC_ASM_FLAG_OUTPUTS__ ) && !defined( VOMEK_PORTABLE_FLAGS )
#define VOMEK_HOST_FLAGS 1

namespace host_flags
{
// d + s + carry_in. A carry known to be clear at compile time (ADD) spares setting the host's.
template <typename T> [[gnu::always_inline]] inline T add( T d, T s, bool carry_in, i8086 & f )
{
    if ( __builtin_constant_p( carry_in ) && !carry_in )
        asm( "add %[s], %[d]"
             : [d] "+r"( d ), "=@ccc"( f.fCarry ), "=@cco"( f.fOverflow ), "=@ccp"( f.fParityEven ), "=@ccz"( f.fZero ),
               "=@ccs"( f.fSign )
             : [s] "r"( s ) );
    else
        asm( "bt $0, %k[c]\n\tadc %[s], %[d]"
             : [d] "+r"( d ), "=@ccc"( f.fCarry ), "=@cco"( f.fOverflow ), "=@ccp"( f.fParityEven ), "=@ccz"( f.fZero ),
               "=@ccs"( f.fSign )
             : [s] "r"( s ), [c] "r"( static_cast<uint32_t>( carry_in ) ) );
    return d;
}

// d - s - borrow_in.
template <typename T> [[gnu::always_inline]] inline T sub( T d, T s, bool borrow_in, i8086 & f )
{
    if ( __builtin_constant_p( borrow_in ) && !borrow_in )
        asm( "sub %[s], %[d]"
             : [d] "+r"( d ), "=@ccc"( f.fCarry ), "=@cco"( f.fOverflow ), "=@ccp"( f.fParityEven ), "=@ccz"( f.fZero ),
               "=@ccs"( f.fSign )
             : [s] "r"( s ) );
    else
        asm( "bt $0, %k[b]\n\tsbb %[s], %[d]"
             : [d] "+r"( d ), "=@ccc"( f.fCarry ), "=@cco"( f.fOverflow ), "=@ccp"( f.fParityEven ), "=@ccz"( f.fZero ),
               "=@ccs"( f.fSign )
             : [s] "r"( s ), [b] "r"( static_cast<uint32_t>( borrow_in ) ) );
    return d;
}

// 0 - v, with CF set unless v is 0.
template <typename T> [[gnu::always_inline]] inline T neg( T v, i8086 & f )
{
    asm( "neg %[v]"
         : [v] "+r"( v ), "=@ccc"( f.fCarry ), "=@cco"( f.fOverflow ), "=@ccp"( f.fParityEven ), "=@ccz"( f.fZero ),
           "=@ccs"( f.fSign ) );
    return v;
}

// v + 1 and v - 1, which leave CF alone.
template <typename T> [[gnu::always_inline]] inline T inc( T v, i8086 & f )
{
    asm( "inc %[v]" : [v] "+r"( v ), "=@cco"( f.fOverflow ), "=@ccp"( f.fParityEven ), "=@ccz"( f.fZero ), "=@ccs"( f.fSign ) );
    return v;
}

template <typename T> [[gnu::always_inline]] inline T dec( T v, i8086 & f )
{
    asm( "dec %[v]" : [v] "+r"( v ), "=@cco"( f.fOverflow ), "=@ccp"( f.fParityEven ), "=@ccz"( f.fZero ), "=@ccs"( f.fSign ) );
    return v;
}

// SHL and SHR by one (D0h/D1h): CF is the bit shifted out, OF as an 8086 sets it for a count of
// one. Larger counts keep the computed path: the host reduces them modulo 32.
template <typename T> [[gnu::always_inline]] inline T shift_left_once( T v, i8086 & f )
{
    asm( "shl $1, %[v]"
         : [v] "+r"( v ), "=@ccc"( f.fCarry ), "=@cco"( f.fOverflow ), "=@ccp"( f.fParityEven ), "=@ccz"( f.fZero ),
           "=@ccs"( f.fSign ) );
    return v;
}

template <typename T> [[gnu::always_inline]] inline T shift_right_once( T v, i8086 & f )
{
    asm( "shr $1, %[v]"
         : [v] "+r"( v ), "=@ccc"( f.fCarry ), "=@cco"( f.fOverflow ), "=@ccp"( f.fParityEven ), "=@ccz"( f.fZero ),
           "=@ccs"( f.fSign ) );
    return v;
}

// AF of an addition or subtraction from d ^ s ^ result: a test and a store, where GCC would
// shift and mask.
[[gnu::always_inline]] inline void auxiliary_carry( uint8_t sum_bits, i8086 & f )
{
    asm( "test $0x10, %[x]" : "=@ccnz"( f.fAuxCarry ) : [x] "q"( sum_bits ) );
}

// PF, ZF and SF of a result.
template <typename T> [[gnu::always_inline]] inline void test( T v, i8086 & f )
{
    asm( "test %[v], %[v]" : "=@ccp"( f.fParityEven ), "=@ccz"( f.fZero ), "=@ccs"( f.fSign ) : [v] "r"( v ) );
}
} // namespace host_flags
#endif
