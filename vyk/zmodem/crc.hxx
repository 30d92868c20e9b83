#pragma once
// The two Zmodem checksums. Both run the table-driven "direct" form, which gives the same
// values as the XMODEM-style update that is finished by feeding two zero bytes.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vyk {

// CRC-16/XMODEM: polynomial 1021h, initial 0. Run over a block followed by its two CRC bytes
// (high byte first) the value is 0.
class Crc16
{
public:
    void update( std::uint8_t byte )
    {
        value_ = static_cast<std::uint16_t>( ( value_ << 8 ) ^ table()[( ( value_ >> 8 ) ^ byte ) & 0xFF] );
    }
    void update( std::span<const std::uint8_t> bytes );
    std::uint16_t value() const { return value_; }

private:
    static const std::uint16_t * table();
    std::uint16_t value_ = 0;
};

// CRC-32 of IEEE 802.3, reflected (EDB88320h), register started at FFFFFFFFh. The value sent
// is the complement of the register; run over a block and its four CRC bytes (least
// significant first) the register ends at `Crc32::GoodResidue`.
class Crc32
{
public:
    static constexpr std::uint32_t GoodResidue = 0xDEBB20E3u;

    void update( std::uint8_t byte ) { register_ = table()[( register_ ^ byte ) & 0xFF] ^ ( register_ >> 8 ); }
    void update( std::span<const std::uint8_t> bytes );
    std::uint32_t reg() const { return register_; }
    std::uint32_t value() const { return ~register_; }

private:
    static const std::uint32_t * table();
    std::uint32_t register_ = 0xFFFFFFFFu;
};

} // namespace vyk
