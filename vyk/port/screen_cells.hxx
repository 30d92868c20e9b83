#pragma once
// What the status screen is made of, as the terminal or console shows it: 80 x 25 cells of a
// character and a PC colour attribute (low nibble foreground, high nibble background, background
// intensity on), and the cursor. Columns and rows count from 1.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vyk {

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 25;

// The PC's 16 colours as 0xRRGGBB, in the attribute's order (blue, green, red, intensity).
inline constexpr std::array<std::uint32_t, 16> PcPalette = { 0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                             0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                             0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF };

struct Cell
{
    char32_t character = U' ';
    std::uint8_t attribute = 0x07;
    bool operator==( const Cell & ) const = default;
};

struct CursorPosition
{
    int column = 1;
    int row = 1;
    bool operator==( const CursorPosition & ) const = default;
};

// The cells row by row, and the cursor (nothing: hidden).
struct ScreenFrame
{
    std::span<const Cell> cells;
    std::optional<CursorPosition> cursor;
};

} // namespace vyk
