#pragma once
// The escape sequences that turn what a terminal shows into a new text screen: only changed
// cells are written; colours as 24-bit values of the PC palette, or the 16 standard colours
// for terminals without them.

#include "port/screen_cells.hxx"

#include <array>
#include <string>

namespace vyk {

enum class ColourDepth
{
    Standard16,
    TrueColour
};

class AnsiRenderer
{
public:
    explicit AnsiRenderer( ColourDepth depth ) : depth_( depth ) {}
    // Sequences from the screen last rendered (at first: unknown, so everything) to `screen`.
    std::string render( const ScreenFrame & screen );
    void invalidate() { known_ = false; }

private:
    std::string colour( std::uint8_t attribute ) const;

    ColourDepth depth_;
    bool known_ = false;
    std::array<Cell, ScreenColumns * ScreenRows> shown_{};
    std::optional<CursorPosition> shownCursor_;
};

} // namespace vyk
