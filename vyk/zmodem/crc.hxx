#pragma once
// The two Zmodem checksums. Both run the table-driven "direct" form, which gives the same
// values as the XMODEM-style update that is finished by feeding two zero bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vyk {

namespace crc_tables {

constexpr std::array<std::uint16_t, 256> MakeCrc16()
{
    std::array<std::uint16_t, 256> t{};
    for ( unsigned i = 0; i < 256; ++i )
    {
        unsigned crc = i << 8;
        for ( int bit = 0; bit < 8; ++bit )
            crc = ( crc & 0x8000 ) ? ( ( crc << 1 ) ^ 0x1021 ) : ( crc << 1 );
        t[i] = static_cast<std::uint16_t>( crc );
    }
    return t;
}

constexpr std::array<std::uint32_t, 256> MakeCrc32()
{
    std::array<std::uint32_t, 256> t{};
    for ( std::uint32_t i = 0; i < 256; ++i )
    {
        std::uint32_t crc = i;
        for ( int bit = 0; bit < 8; ++bit )
            crc = ( crc & 1 ) ? ( ( crc >> 1 ) ^ 0xEDB88320u ) : ( crc >> 1 );
        t[i] = crc;
    }
    return t;
}

inline constexpr std::array<std::uint16_t, 256> Crc16 = MakeCrc16();
inline constexpr std::array<std::uint32_t, 256> Crc32 = MakeCrc32();

// Tables for sixteen bytes a step: entry k of table j is the CRC of byte k followed by j zero
// bytes. Sixteen independent look-ups replace a chain of sixteen dependent ones.
constexpr std::array<std::array<std::uint32_t, 256>, 16> MakeCrc32Slices()
{
    std::array<std::array<std::uint32_t, 256>, 16> t{};
    t[0] = MakeCrc32();
    for ( std::size_t j = 1; j < t.size(); ++j )
        for ( std::size_t k = 0; k < 256; ++k )
            t[j][k] = ( t[j - 1][k] >> 8 ) ^ t[0][t[j - 1][k] & 0xFF];
    return t;
}

inline constexpr std::array<std::array<std::uint32_t, 256>, 16> Crc32Slices = MakeCrc32Slices();

// Four bytes, the first one lowest (the order in which the reflected CRC takes them).
inline std::uint32_t Word( const std::uint8_t * p )
{
    return p[0] | ( p[1] << 8 ) | ( p[2] << 16 ) | ( static_cast<std::uint32_t>( p[3] ) << 24 );
}

// The CRC-32 register after sixteen more bytes.
inline std::uint32_t Step16( std::uint32_t reg, const std::uint8_t * p )
{
    const auto & t = Crc32Slices;
    const std::uint32_t a = reg ^ Word( p );
    const std::uint32_t b = Word( p + 4 );
    const std::uint32_t c = Word( p + 8 );
    const std::uint32_t d = Word( p + 12 );
    return t[15][a & 0xFF] ^ t[14][( a >> 8 ) & 0xFF] ^ t[13][( a >> 16 ) & 0xFF] ^ t[12][a >> 24] ^ t[11][b & 0xFF] ^
        t[10][( b >> 8 ) & 0xFF] ^ t[9][( b >> 16 ) & 0xFF] ^ t[8][b >> 24] ^ t[7][c & 0xFF] ^ t[6][( c >> 8 ) & 0xFF] ^
        t[5][( c >> 16 ) & 0xFF] ^ t[4][c >> 24] ^ t[3][d & 0xFF] ^ t[2][( d >> 8 ) & 0xFF] ^ t[1][( d >> 16 ) & 0xFF] ^
        t[0][d >> 24];
}

} // namespace crc_tables

// CRC-16/XMODEM: polynomial 1021h, initial 0. Run over a block followed by its two CRC bytes
// (high byte first) the value is 0.
class Crc16
{
public:
    void update( std::uint8_t byte )
    {
        value_ = static_cast<std::uint16_t>( ( value_ << 8 ) ^ crc_tables::Crc16[( ( value_ >> 8 ) ^ byte ) & 0xFF] );
    }
    void update( std::span<const std::uint8_t> bytes )
    {
        for ( std::uint8_t b : bytes )
            update( b );
    }
    std::uint16_t value() const { return value_; }

private:
    std::uint16_t value_ = 0;
};

// Takes whole 16-byte blocks from the start of `bytes` into the CRC-32 register `reg` with
// carry-less multiplication where the processor has it; returns how many bytes it took (0: none,
// the caller goes on with the tables).
std::size_t FoldCrc32Blocks( std::uint32_t & reg, std::span<const std::uint8_t> bytes );

// CRC-32 of IEEE 802.3, reflected (EDB88320h), register started at FFFFFFFFh. The value sent
// is the complement of the register; run over a block and its four CRC bytes (least
// significant first) the register ends at `Crc32::GoodResidue`.
class Crc32
{
public:
    static constexpr std::uint32_t GoodResidue = 0xDEBB20E3u;

    void update( std::uint8_t byte ) { register_ = crc_tables::Crc32[( register_ ^ byte ) & 0xFF] ^ ( register_ >> 8 ); }
    void update( std::span<const std::uint8_t> bytes )
    {
        constexpr std::size_t WorthFolding = 256;
        const std::size_t folded = bytes.size() >= WorthFolding ? FoldCrc32Blocks( register_, bytes ) : 0;
        const std::uint8_t * p = bytes.data() + folded;
        std::size_t n = bytes.size() - folded;
        for ( ; n >= 16; n -= 16, p += 16 )
            register_ = crc_tables::Step16( register_, p );
        for ( ; n > 0; --n, ++p )
            update( *p );
    }
    std::uint32_t reg() const { return register_; }
    std::uint32_t value() const { return ~register_; }

private:
    std::uint32_t register_ = 0xFFFFFFFFu;
};

} // namespace vyk
