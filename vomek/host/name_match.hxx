#pragma once
// Program names and environment variables are recognised ignoring case (DOS names have none).

#include <cctype>
#include <cstring>

inline bool EqualIgnoringCase( const char * a, const char * b, size_t length )
{
    for ( size_t i = 0; i < length; i++ )
        if ( tolower( (unsigned char) a[ i ] ) != tolower( (unsigned char) b[ i ] ) )
            return false;
    return true;
}

inline bool EndsWithIgnoringCase( const char * text, const char * suffix )
{
    size_t textLength = strlen( text ), suffixLength = strlen( suffix );
    return textLength >= suffixLength && EqualIgnoringCase( text + textLength - suffixLength, suffix, suffixLength );
}
