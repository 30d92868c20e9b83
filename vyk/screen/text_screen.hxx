#pragma once
// An 80 x 25 PC text screen in memory. `present` shows it; what that means is up to the
// implementation.

#include "port/screen_cells.hxx"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vyk {

class TextScreen
{
public:
    static constexpr int Columns = ScreenColumns;
    static constexpr int Rows = ScreenRows;

    virtual ~TextScreen() = default;

    // UTF-8 text from (column, row) on, cut at the right edge.
    void put( int column, int row, std::string_view text, std::uint8_t attribute );
    void putCharacter( int column, int row, char32_t character, std::uint8_t attribute );
    void fill( int column, int row, int width, int height, char32_t character, std::uint8_t attribute );
    void setAttribute( int column, int row, std::uint8_t attribute );
    void clear();
    Cell at( int column, int row ) const;
    // Nothing: the cursor is hidden.
    void setCursor( std::optional<CursorPosition> cursor ) { cursor_ = cursor; }
    std::optional<CursorPosition> cursor() const { return cursor_; }
    ScreenFrame frame() const { return { cells_, cursor_ }; }

    virtual void present() {}

protected:
    static bool inside( int column, int row ) { return column >= 1 && column <= Columns && row >= 1 && row <= Rows; }
    std::array<Cell, Columns * Rows> cells_{};
    std::optional<CursorPosition> cursor_;
};

} // namespace vyk
