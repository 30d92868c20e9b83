#include "host/tty_output.hxx"

#include "host/cp437.hxx"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace
{
// The user's locale as the environment gives it (the emulator itself always runs with a UTF-8
// C library locale, so setlocale cannot tell).
bool EnvironmentLocaleIsUtf8()
{
    const char * names[] = { "LC_ALL", "LC_CTYPE", "LANG" };
    for ( const char * name : names )
    {
        const char * value = getenv( name );
        if ( value && *value )
            return nullptr != strcasestr( value, "utf-8" ) || nullptr != strcasestr( value, "utf8" );
    }
    return false;
}

bool ShowGlyphs()
{
    static const bool glyphs = isatty( STDOUT_FILENO ) && EnvironmentLocaleIsUtf8();
    return glyphs;
}
} // namespace

void HostWriteProgramByte( uint8_t byte )
{
    if ( byte < 0x80 || !ShowGlyphs() )
    {
        putchar( byte );
        return;
    }
    std::string utf8;
    AppendUtf8( utf8, CP437_to_Unicode[ byte ] );
    fputs( utf8.c_str(), stdout );
}

void HostFlushStdout() { fflush( stdout ); }
