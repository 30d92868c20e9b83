#include "port/ansi_renderer.hxx"

#include "text/cp437.hxx"

#include <array>

namespace vyk {

namespace {

// PC colour order (blue, green, red bits) to the terminal's (red, green, blue).
constexpr std::array<int, 8> StandardIndex = { 0, 4, 2, 6, 1, 5, 3, 7 };

std::string Rgb( std::uint32_t rgb )
{
    return std::to_string( rgb >> 16 ) + ";" + std::to_string( ( rgb >> 8 ) & 0xFF ) + ";" + std::to_string( rgb & 0xFF );
}

std::string MoveTo( int column, int row ) { return "\x1b[" + std::to_string( row ) + ";" + std::to_string( column ) + "H"; }

} // namespace

std::string AnsiRenderer::colour( std::uint8_t attribute ) const
{
    const int fg = attribute & 0x0F;
    const int bg = attribute >> 4;
    if ( depth_ == ColourDepth::TrueColour )
        return "\x1b[0;38;2;" + Rgb( PcPalette[static_cast<std::size_t>( fg )] ) + ";48;2;" +
            Rgb( PcPalette[static_cast<std::size_t>( bg )] ) + "m";
    const int f = StandardIndex[static_cast<std::size_t>( fg & 7 )] + ( fg & 8 ? 90 : 30 );
    const int b = StandardIndex[static_cast<std::size_t>( bg & 7 )] + ( bg & 8 ? 100 : 40 );
    return "\x1b[0;" + std::to_string( f ) + ";" + std::to_string( b ) + "m";
}

std::string AnsiRenderer::render( const ScreenFrame & screen )
{
    std::string out;
    int attribute = -1;
    int nextColumn = -1;
    int nextRow = -1;
    for ( int row = 1; row <= ScreenRows; ++row )
        for ( int column = 1; column <= ScreenColumns; ++column )
        {
            const std::size_t at = static_cast<std::size_t>( ( row - 1 ) * ScreenColumns + column - 1 );
            const Cell cell = screen.cells[at];
            Cell & shown = shown_[at];
            if ( known_ && cell == shown )
                continue;
            // The last column of the last row would scroll some terminals: it is never written.
            if ( row == ScreenRows && column == ScreenColumns )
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
    const std::optional<CursorPosition> cursor = screen.cursor;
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
