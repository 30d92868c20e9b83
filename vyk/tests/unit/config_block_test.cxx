#include "config/config_block.hxx"

#include <gtest/gtest.h>

namespace vyk {
namespace {

TEST( ConfigBlock, DefaultsAreEnglishAndTheNineColours )
{
    const ScreenConfig config = ReadConfigBlock( false );
    EXPECT_TRUE( config.english );
    const std::array<std::uint8_t, ColourCount> expected = { 0x70, 0x17, 0x7E, 0x7E, 0x74, 0x70, 0x17, 0x70, 0x74 };
    EXPECT_EQ( config.colours, expected );
}

TEST( ConfigBlock, MonochromeReplacesTheColours )
{
    const std::array<std::uint8_t, ColourCount> expected = { 0x70, 0x70, 0x7F, 0x7F, 0x0F, 0x07, 0x70, 0x07, 0x70 };
    EXPECT_EQ( ReadConfigBlock( true ).colours, expected );
}

} // namespace
} // namespace vyk
