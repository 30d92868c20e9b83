#include "host/terminal_display.hxx"

#include <algorithm>
#include <iterator>

namespace
{
TerminalDisplay * s_installed = nullptr;
} // namespace

TerminalDisplay & ActiveTerminalDisplay() { return s_installed ? *s_installed : HostTerminalDisplay(); }

void InstallTerminalDisplay( TerminalDisplay * display ) { s_installed = display; }

int RowsShowingAnything( const DisplayCell ( *rows )[ DisplayColumns ], int count )
{
    while ( count > 0 && std::all_of( std::begin( rows[ count - 1 ] ), std::end( rows[ count - 1 ] ), []( const DisplayCell & c ) {
                return u' ' == c.glyph && 0 == ( c.attribute & 0x70 );
            } ) )
        count--;
    return count;
}
