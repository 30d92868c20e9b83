#include "zmodem/crc.hxx"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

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

TEST( Crc32, BlocksGiveTheValueOfOneByteAtATime )
{
    // Long blocks take the fast paths (sixteen bytes a step, or carry-less multiplication),
    // from the initial register and from one that earlier bytes left.
    std::mt19937 random( 3 );
    std::vector<std::uint8_t> data( 9000 );
    for ( std::uint8_t & b : data )
        b = static_cast<std::uint8_t>( random() );
    for ( std::size_t skip : { 0u, 5u } )
        for ( std::size_t length : { 15u, 16u, 31u, 32u, 255u, 256u, 257u, 271u, 1000u, 8192u, 8995u } )
        {
            Crc32 whole;
            Crc32 bytewise;
            for ( std::size_t i = 0; i < skip; ++i )
            {
                whole.update( data[i] );
                bytewise.update( data[i] );
            }
            whole.update( std::span<const std::uint8_t>( data.data() + skip, length ) );
            for ( std::size_t i = 0; i < length; ++i )
                bytewise.update( data[skip + i] );
            EXPECT_EQ( whole.reg(), bytewise.reg() ) << length << " bytes after " << skip;
        }
}

} // namespace
} // namespace vyk
