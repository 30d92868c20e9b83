#include "screen/ansi_renderer.hxx"

#include "text/cp437.hxx"

#include <array>

namespace vyk {

namespace {

constexpr std::array<std::uint32_t, 16> Palette = { 0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                    0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF };
// PC colour order (blue, green, red bits) to the terminal's (red, green, blue).
constexpr std::array<int, 8> StandardIndex = { 0, 4, 2, 6, 1, 5, 3, 7 };

std::string Rgb( std::uint32_t rgb )
{
    return std::to_string( rgb >> 16 ) + ";" + std::to_string( ( rgb >> 8 ) & 0xFF ) + ";" + std::to_string( rgb & 0xFF );
}

} // namespace

std::string MoveTo( int column, int row ) { return "\x1b[" + std::to_string( row ) + ";" + std::to_string( column ) + "H"; }

std::string AnsiRenderer::colour( std::uint8_t attribute ) const
{
    const int fg = attribute & 0x0F;
    const int bg = attribute >> 4;
    if ( depth_ == ColourDepth::TrueColour )
        return "\x1b[0;38;2;" + Rgb( Palette[static_cast<std::size_t>( fg )] ) + ";48;2;" +
            Rgb( Palette[static_cast<std::size_t>( bg )] ) + "m";
    const int f = StandardIndex[static_cast<std::size_t>( fg & 7 )] + ( fg & 8 ? 90 : 30 );
    const int b = StandardIndex[static_cast<std::size_t>( bg & 7 )] + ( bg & 8 ? 100 : 40 );
    return "\x1b[0;" + std::to_string( f ) + ";" + std::to_string( b ) + "m";
}

std::string AnsiRenderer::render( const TextScreen & screen )
{
    std::string out;
    int attribute = -1;
    int nextColumn = -1;
    int nextRow = -1;
    for ( int row = 1; row <= TextScreen::Rows; ++row )
        for ( int column = 1; column <= TextScreen::Columns; ++column )
        {
            const Cell cell = screen.at( column, row );
            Cell & shown = shown_[static_cast<std::size_t>( ( row - 1 ) * TextScreen::Columns + column - 1 )];
            if ( known_ && cell == shown )
                continue;
            // The last column of the last row would scroll some terminals: it is never written.
            if ( row == TextScreen::Rows && column == TextScreen::Columns )
                continue;
            if ( column != nextColumn || row != nextRow )
                out += MoveTo( column, row );
            if ( cell.attribute != attribute )
            {
                out += colour( cell.attribute );
                attribute = cell.attribute;
            }
            out += Utf8( cell.character );
            shown = cell;
            nextColumn = column + 1;
            nextRow = row;
        }
    const std::optional<CursorPosition> cursor = screen.cursor();
    if ( !out.empty() || !known_ || cursor != shownCursor_ )
    {
        if ( cursor )
            out += MoveTo( cursor->column, cursor->row ) + "\x1b[?25h";
        else
            out += "\x1b[?25l";
        shownCursor_ = cursor;
    }
    known_ = true;
    return out;
}

} // namespace vyk
