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

// Tables for eight bytes a step: entry k of table j is the CRC of byte k followed by j zero
// bytes. Eight independent look-ups replace a chain of eight dependent ones.
constexpr std::array<std::array<std::uint32_t, 256>, 8> MakeCrc32Slices()
{
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    t[0] = MakeCrc32();
    for ( std::size_t j = 1; j < 8; ++j )
        for ( std::size_t k = 0; k < 256; ++k )
            t[j][k] = ( t[j - 1][k] >> 8 ) ^ t[0][t[j - 1][k] & 0xFF];
    return t;
}

inline constexpr std::array<std::array<std::uint32_t, 256>, 8> Crc32Slices = MakeCrc32Slices();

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
        const auto & t = crc_tables::Crc32Slices;
        std::size_t i = 0;
        for ( ; i + 8 <= bytes.size(); i += 8 )
        {
            const std::uint32_t low = register_ ^ ( bytes[i] | ( bytes[i + 1] << 8 ) | ( bytes[i + 2] << 16 ) |
                                                    ( static_cast<std::uint32_t>( bytes[i + 3] ) << 24 ) );
            register_ = t[7][low & 0xFF] ^ t[6][( low >> 8 ) & 0xFF] ^ t[5][( low >> 16 ) & 0xFF] ^ t[4][low >> 24] ^
                        t[3][bytes[i + 4]] ^ t[2][bytes[i + 5]] ^ t[1][bytes[i + 6]] ^ t[0][bytes[i + 7]];
        }
        for ( ; i < bytes.size(); ++i )
            update( bytes[i] );
    }
    std::uint32_t reg() const { return register_; }
    std::uint32_t value() const { return ~register_; }

private:
    std::uint32_t register_ = 0xFFFFFFFFu;
};

} // namespace vyk
