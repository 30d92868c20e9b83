#include "host/dos_names.hxx"

#include <algorithm>
#include <cstring>

namespace
{
constexpr size_t NameWidth = 8;
constexpr size_t ExtensionWidth = 3;

char UpperChar( char c ) { return ( c >= 'a' && c <= 'z' ) ? (char) ( c - 'a' + 'A' ) : c; }

// The ASCII name characters. Host names are shown to DOS as they are only when made of these:
// a UTF-8 name would reach DOS as two or three code page characters, so it gets an alias.
bool IsShortNameChar( char c )
{
    if ( ( c >= 'A' && c <= 'Z' ) || ( c >= 'a' && c <= 'z' ) || ( c >= '0' && c <= '9' ) )
        return true;
    return nullptr != strchr( "!#$%&'()-@^_`{}~", c ) && 0 != c;
}

std::string CleanForAlias( const std::string & part )
{
    std::string out;
    for ( char c : part )
    {
        if ( ' ' == c || '.' == c )
            continue;
        out += IsShortNameChar( c ) ? UpperChar( c ) : '_';
    }
    return out;
}

void PadField( std::string & out, const std::string & field, size_t width )
{
    for ( size_t i = 0; i < width; i++ )
    {
        if ( i >= field.size() )
            out += ' ';
        else if ( '*' == field[ i ] )
        {
            out.append( width - i, '?' );
            return;
        }
        else
            out += UpperChar( field[ i ] );
    }
}
} // namespace

bool IsDosNameChar( char c ) { return (unsigned char) c >= 0x80 || IsShortNameChar( c ); }

bool IsHoldableNamePart( const std::string & part )
{
    return std::none_of( part.begin(), part.end(),
                         []( char c ) { return (unsigned char) c < 0x20 || nullptr != strchr( "\"[]|<>+=;,:", c ); } );
}

std::string UpperAscii( std::string text )
{
    std::transform( text.begin(), text.end(), text.begin(), UpperChar );
    return text;
}

bool EqualsIgnoringCase( const std::string & a, const std::string & b )
{
    return a.size() == b.size() && UpperAscii( a ) == UpperAscii( b );
}

bool IsValidShortName( const std::string & name )
{
    size_t dot = name.find( '.' );
    std::string base = name.substr( 0, dot );
    std::string ext = std::string::npos == dot ? std::string() : name.substr( dot + 1 );
    if ( base.empty() || base.size() > NameWidth || ext.size() > ExtensionWidth )
        return false;
    if ( std::string::npos != dot && ext.empty() )
        return false;
    return std::all_of( base.begin(), base.end(), IsShortNameChar ) && std::all_of( ext.begin(), ext.end(), IsShortNameChar );
}

std::string MakeShortAlias( const std::string & hostName, int n )
{
    std::string name = hostName.substr( std::min( hostName.find_first_not_of( '.' ), hostName.size() ) );
    size_t dot = name.rfind( '.' );
    std::string base = CleanForAlias( name.substr( 0, dot ) );
    std::string ext = std::string::npos == dot ? std::string()
                                               : CleanForAlias( name.substr( dot + 1 ) ).substr( 0, ExtensionWidth );
    if ( base.empty() )
        base.push_back( '_' );
    std::string tail( 1, '~' );
    tail += std::to_string( n );
    std::string alias = base.substr( 0, std::min( base.size(), NameWidth - std::min( tail.size(), NameWidth - 1 ) ) ) + tail;
    if ( !ext.empty() )
    {
        alias += '.';
        alias += ext;
    }
    return alias;
}

std::string ToPatternFields( const std::string & name )
{
    if ( "." == name || ".." == name )
        return name + std::string( NameWidth + ExtensionWidth - name.size(), ' ' );
    size_t dot = name.find( '.' );
    std::string out;
    PadField( out, name.substr( 0, dot ), NameWidth );
    PadField( out, std::string::npos == dot ? std::string() : name.substr( dot + 1 ), ExtensionWidth );
    return out;
}

bool HasWildcards( const std::string & name ) { return std::string::npos != name.find_first_of( "*?" ); }

bool MatchesDosPattern( const std::string & pattern, const std::string & shortName )
{
    return MatchesPatternFields( ToPatternFields( pattern ), ToPatternFields( shortName ) );
}

bool MatchesPatternFields( const std::string & patternFields, const std::string & nameFields )
{
    for ( size_t i = 0; i < patternFields.size(); i++ )
        if ( '?' != patternFields[ i ] && patternFields[ i ] != nameFields[ i ] )
            return false;
    return true;
}
