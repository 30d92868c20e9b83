#include "config/config_block.hxx"

namespace vyk {

namespace {

// volatile: the values must be read from the data as it stands in the file, which a tool may
// have patched, never folded in by the compiler.
[[gnu::used]] const volatile ConfigBlock s_configBlock = {
    { '*', 'v', 'y', 'k', 'c', 'o', 'n', 'f', 'i', 'g', '*' },
    2,
    1,
    { 0x70, 0x17, 0x7E, 0x7E, 0x74, 0x70, 0x17, 0x70, 0x74 },
};

constexpr std::array<std::uint8_t, ColourCount> MonochromeColours = { 0x70, 0x70, 0x7F, 0x7F, 0x0F, 0x07, 0x70, 0x07, 0x70 };

} // namespace

ScreenConfig ReadConfigBlock( bool monochrome )
{
    ScreenConfig config;
    config.english = s_configBlock.language != 0;
    for ( std::size_t i = 0; i < ColourCount; ++i )
        config.colours[i] = monochrome ? MonochromeColours[i] : s_configBlock.colours[i];
    return config;
}

} // namespace vyk
