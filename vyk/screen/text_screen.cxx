#include "screen/text_screen.hxx"

#include "text/cp437.hxx"

namespace vyk {

void TextScreen::put( int column, int row, std::string_view text, std::uint8_t attribute )
{
    for ( char32_t c : DecodeUtf8( text ) )
        putCharacter( column++, row, c, attribute );
}

void TextScreen::putCharacter( int column, int row, char32_t character, std::uint8_t attribute )
{
    if ( inside( column, row ) )
        cells_[static_cast<std::size_t>( ( row - 1 ) * Columns + column - 1 )] = { character, attribute };
}

void TextScreen::fill( int column, int row, int width, int height, char32_t character, std::uint8_t attribute )
{
    for ( int r = row; r < row + height; ++r )
        for ( int c = column; c < column + width; ++c )
            putCharacter( c, r, character, attribute );
}

void TextScreen::setAttribute( int column, int row, std::uint8_t attribute )
{
    if ( inside( column, row ) )
        cells_[static_cast<std::size_t>( ( row - 1 ) * Columns + column - 1 )].attribute = attribute;
}

void TextScreen::clear() { cells_.fill( Cell{} ); }

Cell TextScreen::at( int column, int row ) const
{
    return inside( column, row ) ? cells_[static_cast<std::size_t>( ( row - 1 ) * Columns + column - 1 )] : Cell{};
}

} // namespace vyk
