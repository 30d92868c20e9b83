#include "host/terminal_render.hxx"

#include "host/cp437.hxx"

#include <algorithm>
#include <cstdio>
#include <cstring>

const Rgb PcPalette[ 16 ] = {
    { 0, 0, 0 },     { 0, 0, 128 },     { 0, 128, 0 },     { 0, 128, 128 },   { 128, 0, 0 }, { 128, 0, 128 },
    { 128, 128, 0 }, { 192, 192, 192 }, { 128, 128, 128 }, { 0, 0, 255 },     { 0, 255, 0 }, { 0, 255, 255 },
    { 255, 0, 0 },   { 255, 0, 255 },   { 255, 255, 0 },   { 255, 255, 255 },
};

ColourDepth ColourDepthFromEnvironment( const char * colorterm )
{
    if ( colorterm && ( strstr( colorterm, "truecolor" ) || strstr( colorterm, "24bit" ) ) )
        return ColourDepth::TrueColour;
    return ColourDepth::Sixteen;
}

namespace
{
// PC colour bits are blue 1, green 2, red 4; ANSI numbers them red 1, green 2, blue 4.
int AnsiColour( int pcColour ) { return ( ( pcColour & 1 ) << 2 ) | ( pcColour & 2 ) | ( ( pcColour & 4 ) >> 2 ); }

std::string SixteenColourEscape( int foreground, int background )
{
    char buffer[ 32 ];
    int fg = ( foreground & 8 ? 90 : 30 ) + AnsiColour( foreground );
    int bg = ( background & 8 ? 100 : 40 ) + AnsiColour( background );
    snprintf( buffer, sizeof buffer, "\x1b[%d;%dm", fg, bg );
    return buffer;
}

std::string TrueColourEscape( int foreground, int background )
{
    char buffer[ 64 ];
    const Rgb & f = PcPalette[ foreground ];
    const Rgb & b = PcPalette[ background ];
    snprintf( buffer, sizeof buffer, "\x1b[38;2;%u;%u;%u;48;2;%u;%u;%um", f.red, f.green, f.blue, b.red, b.green, b.blue );
    return buffer;
}
} // namespace

std::string AttributeEscape( uint8_t attribute, ColourDepth depth )
{
    int foreground = attribute & 0x0f;
    int background = attribute >> 4;
    return ColourDepth::TrueColour == depth ? TrueColourEscape( foreground, background )
                                            : SixteenColourEscape( foreground, background );
}

std::string CursorEscape( int row, int column )
{
    char buffer[ 32 ];
    snprintf( buffer, sizeof buffer, "\x1b[%d;%dH", row + 1, column + 1 );
    return buffer;
}

std::string RenderCells( const DisplayCell ( &cells )[ DisplayColumns ], ColourDepth depth, int columns )
{
    std::string out;
    out.reserve( DisplayColumns * 4 + 64 );
    int current = -1;
    for ( int i = 0; i < std::clamp( columns, 0, DisplayColumns ); i++ )
    {
        const DisplayCell & cell = cells[ i ];
        if ( cell.attribute != current )
        {
            current = cell.attribute;
            out += AttributeEscape( cell.attribute, depth );
        }
        // The glyph table maps every control byte to a symbol; whatever else a caller passes,
        // no C0 or C1 control code and no DEL ever reaches the terminal.
        bool control = cell.glyph < 0x20 || ( cell.glyph >= 0x7f && cell.glyph < 0xa0 );
        AppendUtf8( out, control ? u' ' : cell.glyph );
    }
    out += "\x1b[0m";
    return out;
}

std::string RenderRow( int row, const DisplayCell ( &cells )[ DisplayColumns ], int cursorRow, int cursorColumn,
                       ColourDepth depth, int columns )
{
    return CursorEscape( row, 0 ) + RenderCells( cells, depth, columns ) + CursorEscape( cursorRow, cursorColumn );
}
