#include "zmodem/crc.hxx"

#include <array>

namespace vyk {

namespace {

constexpr std::array<std::uint16_t, 256> MakeCrc16Table()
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

constexpr std::array<std::uint32_t, 256> MakeCrc32Table()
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

constexpr auto s_crc16Table = MakeCrc16Table();
constexpr auto s_crc32Table = MakeCrc32Table();

} // namespace

const std::uint16_t * Crc16::table() { return s_crc16Table.data(); }
const std::uint32_t * Crc32::table() { return s_crc32Table.data(); }

void Crc16::update( std::span<const std::uint8_t> bytes )
{
    for ( std::uint8_t b : bytes )
        update( b );
}

void Crc32::update( std::span<const std::uint8_t> bytes )
{
    for ( std::uint8_t b : bytes )
        update( b );
}

} // namespace vyk
