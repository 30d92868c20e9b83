#include "port/posix/locale.hxx"

#include "text/letter_case.hxx"

#include <cstdlib>
#include <string>

namespace vyk {

bool LocaleIsUtf8()
{
    for ( const char * name : { "LC_ALL", "LC_CTYPE", "LANG" } )
    {
        const char * value = std::getenv( name );
        if ( value == nullptr || *value == '\0' )
            continue;
        const std::string lower = LowerCase( value );
        return lower.find( "utf-8" ) != std::string::npos || lower.find( "utf8" ) != std::string::npos;
    }
    return false;
}

} // namespace vyk
