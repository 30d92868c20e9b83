#pragma once
// Language and screen colours live in initialised data of the program file behind the marker
// "*vykconfig*", so that `vyk-config` can find and change them in a copy of the program. The
// program only reads the block.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vyk {

inline constexpr std::size_t ConfigMarkerLength = 11;
inline constexpr std::size_t ColourCount = 9;

struct ConfigBlock
{
    char marker[ConfigMarkerLength];
    std::uint8_t reserved;
    std::uint8_t language; // nonzero: English, 0: German
    std::uint8_t colours[ColourCount];
};

// Offsets after the marker, for tools that patch the program file.
inline constexpr std::size_t ConfigLanguageOffset = 1;
inline constexpr std::size_t ConfigColoursOffset = 2;

// What the program uses: the block as stored in the file, monochrome applied when asked.
struct ScreenConfig
{
    bool english = true;
    std::array<std::uint8_t, ColourCount> colours{};
};

ScreenConfig ReadConfigBlock( bool monochrome );

} // namespace vyk
