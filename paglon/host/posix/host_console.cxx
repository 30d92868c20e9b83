#include "host_console.hxx"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cp437.hxx"

namespace paglon {

std::string_view hostSystemName() { return "Linux"; }

void writeMessage( std::string_view cp437 )
{
    // Asked once: the locale stays as it was at the start of the run.
    static const bool utf8 = localeUsesUtf8( std::getenv( "LC_ALL" ), std::getenv( "LC_CTYPE" ), std::getenv( "LANG" ) );
    const std::string shown = utf8 ? cp437ToUtf8( cp437 ) : std::string( cp437 );
    std::fwrite( shown.data(), 1, shown.size(), stdout );
}

}
