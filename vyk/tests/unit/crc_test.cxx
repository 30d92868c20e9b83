#include "zmodem/crc.hxx"

#include <gtest/gtest.h>

#include <string_view>

namespace vyk {
namespace {

std::span<const std::uint8_t> Bytes( std::string_view s )
{
    return { reinterpret_cast<const std::uint8_t *>( s.data() ), s.size() };
}

TEST( Crc16, GivesTheXmodemCheckValue )
{
    Crc16 crc;
    crc.update( Bytes( "123456789" ) );
    EXPECT_EQ( crc.value(), 0x31C3 );
}

TEST( Crc16, BlockFollowedByItsCrcGivesZero )
{
    Crc16 crc;
    crc.update( Bytes( "123456789" ) );
    const std::uint16_t value = crc.value();
    crc.update( static_cast<std::uint8_t>( value >> 8 ) );
    crc.update( static_cast<std::uint8_t>( value ) );
    EXPECT_EQ( crc.value(), 0 );
}

TEST( Crc32, GivesTheIeeeCheckValue )
{
    Crc32 crc;
    crc.update( Bytes( "123456789" ) );
    EXPECT_EQ( crc.value(), 0xCBF43926u );
}

TEST( Crc32, BlockFollowedByItsCrcEndsAtTheResidue )
{
    Crc32 crc;
    crc.update( Bytes( "The quick brown fox" ) );
    for ( std::uint32_t v = crc.value(), i = 0; i < 4; ++i, v >>= 8 )
        crc.update( static_cast<std::uint8_t>( v ) );
    EXPECT_EQ( crc.reg(), Crc32::GoodResidue );
}

} // namespace
} // namespace vyk
