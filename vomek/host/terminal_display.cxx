#include "host/terminal_display.hxx"

#include <algorithm>
#include <iterator>

namespace
{
TerminalDisplay * s_installed = nullptr;
} // namespace

TerminalDisplay & ActiveTerminalDisplay() { return s_installed ? *s_installed : HostTerminalDisplay(); }

void InstallTerminalDisplay( TerminalDisplay * display ) { s_installed = display; }

void ShownRows::Reset( int rows )
{
    count = std::clamp( rows, 1, Max );
    for ( auto & row : cells )
        for ( DisplayCell & cell : row )
            cell = { u' ', 0x07 };
}

bool ShownRows::Keep( int row, const DisplayCell ( &written )[ DisplayColumns ] )
{
    if ( row < 0 || row >= Max )
        return false;
    std::copy( std::begin( written ), std::end( written ), cells[ row ] );
    return true;
}

int ShownRows::ShowingAnything() const
{
    int rows = count;
    while ( rows > 0 && std::all_of( std::begin( cells[ rows - 1 ] ), std::end( cells[ rows - 1 ] ), []( const DisplayCell & c ) {
                return u' ' == c.glyph && 0 == ( c.attribute & 0x70 );
            } ) )
        rows--;
    return rows;
}
