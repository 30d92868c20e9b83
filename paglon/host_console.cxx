/*
 * Decides whether the locale asks for UTF-8 by searching the first non-empty variable for either
 * spelling, regardless of case.
 */
#include "host_console.hxx"

#include <cctype>
#include <string>

namespace paglon {

bool localeUsesUtf8( const char * lcAll, const char * lcCtype, const char * lang )
{
    const char * chosen = nullptr;
    for( const char * value : { lcAll, lcCtype, lang } ) {
        // A variable set to an empty string counts as unset.
        if( value != nullptr && *value != '\0' ) {
            chosen = value;
            break;
        }
    }
    if( chosen == nullptr ) return false;
    std::string name( chosen );
    for( char & c : name ) c = static_cast<char>( std::tolower( static_cast<unsigned char>( c ) ) );
    return name.find( "utf-8" ) != std::string::npos || name.find( "utf8" ) != std::string::npos;
}

}
