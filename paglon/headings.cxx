#include "headings.hxx"

#include <algorithm>

#include "text_util.hxx"

namespace paglon {

std::string tidyLine( std::string_view line )
{
    std::string text( line );
    std::replace( text.begin(), text.end(), '\t', ' ' );
    return trimBlanks( text );
}

std::string firstWord( std::string_view tidy ) { return std::string( tidy.substr( 0, tidy.find( ' ' ) ) ); }

namespace {

bool isRomanWord( std::string_view word )
{
    return !word.empty() && word.find_first_not_of( "IVXL" ) == std::string_view::npos;
}

bool isNumericWord( std::string_view word )
{
    return !word.empty() && word[0] >= '0' && word[0] <= '9'
           && word.find_first_not_of( "0123456789." ) == std::string_view::npos;
}

bool isSingleWordText( std::string_view tidy )
{
    return std::all_of( tidy.begin(), tidy.end(), []( char c ) {
        const auto b = static_cast<unsigned char>( c );
        return ( b >= 0x20 && b <= 0xAF ) || b >= 0xE0;
    } );
}

bool isAsciiLetter( char c ) { return ( c >= 'A' && c <= 'Z' ) || ( c >= 'a' && c <= 'z' ); }

}

bool isLetterType( HeadingType type )
{
    return type == HeadingType::Numeric || type == HeadingType::CapitalLetter || type == HeadingType::SmallLetter;
}

HeadingType headingTypeOf( std::string_view tidy )
{
    const std::string word = firstWord( tidy );
    HeadingType type = HeadingType::None;
    if( isRomanWord( word ) )
        type = HeadingType::Roman;
    else if( isNumericWord( word ) )
        type = HeadingType::Numeric;
    else if( word.size() == 2 && word[0] >= 'A' && word[0] <= 'Z' && word[1] == '.' )
        type = HeadingType::CapitalLetter;
    else if( word.size() == 2 && word[0] >= 'a' && word[0] <= 'z' && word[1] == '.' )
        type = HeadingType::SmallLetter;
    if( tidy.find( ' ' ) == std::string_view::npos && !tidy.empty() && isSingleWordText( tidy ) )
        type = HeadingType::SingleWord;
    return type;
}

std::string normaliseHeading( std::string_view line )
{
    const std::string tidy = tidyLine( line );
    const size_t blank = tidy.find( ' ' );
    if( headingTypeOf( tidy ) == HeadingType::None || blank == std::string::npos ) return tidy;
    std::string number = tidy.substr( 0, blank );
    const bool multiLevel = std::count( number.begin(), number.end(), '.' ) > 1;
    if( multiLevel && number.back() == '.' && !isAsciiLetter( number[number.size() - 2] ) ) number.pop_back();
    return number + " " + trimLeftBlanks( tidy.substr( blank + 1 ) );
}

int romanValue( std::string_view numeral )
{
    const auto digit = []( char c ) {
        switch( c ) {
        case 'I':
            return 1;
        case 'V':
            return 5;
        case 'X':
            return 10;
        case 'L':
            return 50;
        default:
            return 0;
        }
    };
    int value = 0;
    for( size_t i = 0; i < numeral.size(); ++i ) {
        const int here = digit( numeral[i] );
        const int next = i + 1 < numeral.size() ? digit( numeral[i + 1] ) : 0;
        value += here < next ? -here : here;
    }
    return value;
}

std::string smallRoman( int value )
{
    static constexpr std::array<std::pair<int, std::string_view>, 13> Steps = { {
        { 1000, "m" },
        { 900, "cm" },
        { 500, "d" },
        { 400, "cd" },
        { 100, "c" },
        { 90, "xc" },
        { 50, "l" },
        { 40, "xl" },
        { 10, "x" },
        { 9, "ix" },
        { 5, "v" },
        { 4, "iv" },
        { 1, "i" },
    } };
    std::string text;
    for( const auto & [step, letters] : Steps ) {
        while( value >= step ) {
            text += letters;
            value -= step;
        }
    }
    return text;
}

HeadingType HeadingClassifier::classify( std::string_view line )
{
    const std::string tidy = tidyLine( line );
    if( tidy.size() < 2 ) return lastType;
    lastType = headingTypeOf( tidy );
    const auto index = static_cast<size_t>( lastType );
    if( isLetterType( lastType ) || lastType == HeadingType::Roman ) current.number[index] = firstWord( tidy );
    if( lastType == HeadingType::Roman ) current.romanNumber = romanValue( current.number[index] );
    current.number[static_cast<size_t>( HeadingType::SingleWord )] = lastType == HeadingType::SingleWord ? tidy
                                                                                                         : std::string();
    return lastType;
}

}
