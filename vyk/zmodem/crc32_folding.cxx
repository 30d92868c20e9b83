#include "zmodem/crc.hxx"

#if defined( __x86_64__ ) && ( defined( __GNUC__ ) || defined( __clang__ ) )
#include <wmmintrin.h>
#define VYK_CRC32_FOLDING 1
#endif

namespace vyk {

#ifdef VYK_CRC32_FOLDING

namespace {

// x^e mod P for the CRC-32 polynomial, bit-reflected into 32 bits as the reflected register
// holds it.
constexpr std::uint64_t ReflectedPowerOfX( unsigned e )
{
    std::uint64_t r = 1;
    for ( unsigned i = 0; i < e; ++i )
    {
        r <<= 1;
        if ( r & 0x100000000ull )
            r ^= 0x104C11DB7ull;
    }
    std::uint64_t reflected = 0;
    for ( int bit = 0; bit < 32; ++bit )
        if ( r & ( 1ull << bit ) )
            reflected |= 1ull << ( 31 - bit );
    return reflected;
}

// A 16-byte block, read little-endian, stands for a polynomial whose bit k is the coefficient of
// x^(127-k); the product of a 64-bit half and a 32-bit reflected constant comes out multiplied
// by x^33 more. Moving a block 128 bits on multiplies its first half by x^192 and its second by
// x^128, so the constants are x^159 and x^95.
constexpr std::uint64_t FirstHalfOn = ReflectedPowerOfX( 192 - 33 );
constexpr std::uint64_t SecondHalfOn = ReflectedPowerOfX( 128 - 33 );

__attribute__( ( target( "pclmul,sse2" ) ) ) std::size_t Fold( std::uint32_t & reg, std::span<const std::uint8_t> bytes )
{
    const std::size_t blocks = bytes.size() / 16;
    const auto * p = reinterpret_cast<const __m128i *>( bytes.data() );
    const __m128i constants = _mm_set_epi64x( static_cast<long long>( SecondHalfOn ), static_cast<long long>( FirstHalfOn ) );
    // The register goes into the first four bytes, as the table method does it.
    __m128i x = _mm_xor_si128( _mm_loadu_si128( p ), _mm_cvtsi32_si128( static_cast<int>( reg ) ) );
    for ( std::size_t i = 1; i < blocks; ++i )
    {
        const __m128i first = _mm_clmulepi64_si128( x, constants, 0x00 );
        const __m128i second = _mm_clmulepi64_si128( x, constants, 0x11 );
        x = _mm_xor_si128( _mm_xor_si128( first, second ), _mm_loadu_si128( p + i ) );
    }
    // What is left is congruent to the whole: its CRC from a register of 0 is the register.
    alignas( 16 ) std::uint8_t rest[16];
    _mm_store_si128( reinterpret_cast<__m128i *>( rest ), x );
    reg = crc_tables::Step16( 0, rest );
    return blocks * 16;
}

} // namespace

std::size_t FoldCrc32Blocks( std::uint32_t & reg, std::span<const std::uint8_t> bytes )
{
    static const bool s_available = __builtin_cpu_supports( "pclmul" );
    if ( !s_available || bytes.size() < 32 )
        return 0;
    return Fold( reg, bytes );
}

#else

std::size_t FoldCrc32Blocks( std::uint32_t &, std::span<const std::uint8_t> ) { return 0; }

#endif

} // namespace vyk
