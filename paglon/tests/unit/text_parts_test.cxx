// Headings, references, numbers, the command line and code page 437.

#include <gtest/gtest.h>

#include "cli.hxx"
#include "cp437.hxx"
#include "headings.hxx"
#include "host_console.hxx"
#include "references.hxx"
#include "text_util.hxx"

namespace paglon {
namespace {

TEST( Headings, TypesFollowTheFirstWord )
{
    const std::vector<std::pair<const char *, HeadingType>> cases = {
        { "II Installation", HeadingType::Roman }, { "1.2 Aufbau", HeadingType::Numeric },
        { "3. Teil", HeadingType::Numeric },       { "A. Anhang", HeadingType::CapitalLetter },
        { "I. Teil", HeadingType::CapitalLetter }, { "b. Beispiel", HeadingType::SmallLetter },
        { "Index", HeadingType::SingleWord },      { "II", HeadingType::SingleWord },
        { "Das ist Text", HeadingType::None },     { "Ich bin", HeadingType::None },
        { "\xC4\xC4\xC4", HeadingType::None },   // box characters are no single word
    };
    for( const auto & [line, type] : cases ) EXPECT_EQ( headingTypeOf( line ), type ) << line;
}

TEST( Headings, NormalFormHasOneBlankAndNoClosingPeriodOnLevels )
{
    const std::vector<std::pair<const char *, const char *>> cases = {
        { "II  Installation", "II Installation" }, { "1.2. Aufbau", "1.2 Aufbau" }, { "1. Teil", "1. Teil" },
        { "\tA.   Anhang ", "A. Anhang" },         { "1.a. x", "1.a. x" },          { "Text  mit", "Text  mit" },
    };
    for( const auto & [line, normal] : cases ) EXPECT_EQ( normaliseHeading( line ), normal ) << line;
}

TEST( Headings, RomanNumbersBothWays )
{
    EXPECT_EQ( romanValue( "II" ), 2 );
    EXPECT_EQ( romanValue( "IV" ), 4 );
    EXPECT_EQ( romanValue( "XLIX" ), 49 );
    const std::vector<std::pair<int, const char *>> small = { { 1, "i" },    { 4, "iv" },  { 9, "ix" },
                                                              { 14, "xiv" }, { 40, "xl" }, { 89, "lxxxix" },
                                                              { 90, "xc" } };
    for( const auto & [value, text] : small ) EXPECT_EQ( smallRoman( value ), text );
}

TEST( Headings, ShortLinesKeepTheTypeBefore )
{
    HeadingClassifier classifier;
    EXPECT_EQ( classifier.classify( "II Installation" ), HeadingType::Roman );
    EXPECT_EQ( classifier.classify( "" ), HeadingType::Roman );
    EXPECT_EQ( classifier.classify( "x" ), HeadingType::Roman );
    EXPECT_EQ( classifier.registers().romanNumber, 2 );
    EXPECT_EQ( classifier.classify( "1.2 Aufbau" ), HeadingType::Numeric );
    EXPECT_EQ( classifier.registers().number[2], "1.2" );
}

TEST( References, RemovedJoinedAndResolved )
{
    uint64_t seen = 0;
    EXPECT_EQ( removeReferences( "siehe {@setup}.", seen ), "siehe." );
    EXPECT_EQ( removeReferences( "siehe {@setup} dort", seen ), "siehe dort" );
    EXPECT_EQ( removeReferences( "a {@x} b {@y} c", seen ), "a b c" );
    EXPECT_EQ( removeReferences( "kein {@ende", seen ), "kein {@ende" );
    EXPECT_EQ( seen, 4u );
    EXPECT_EQ( placeholderReferences( "siehe {@setup}.", seen ), "siehe (->dummy)." );
    EXPECT_EQ( placeholderReferences( "{@x} Text", seen ), "Text" );
    EXPECT_EQ( placeholderReferences( "Text {@x}", seen ), "Text" );
    const TargetLookup lookup = []( const std::string & name ) -> std::optional<std::string> {
        if( name == "setup" ) return "(->S.12)";
        return std::nullopt;
    };
    EXPECT_EQ( resolveReferences( "siehe {@setup}.", lookup, seen ), "siehe (->S.12)." );
    EXPECT_EQ( resolveReferences( "{@setup} ist", lookup, seen ), "(->S.12) ist" );
    EXPECT_EQ( resolveReferences( "a {@setup} b {@nope} c", lookup, seen ), "a {@setup} b {@nope} c" );
}

TEST( Numbers, ReadLikeTheCommandLine )
{
    const std::vector<std::pair<const char *, int>> cases = { { " 42", 42 },  { "+7", 7 },   { "abc", 0 }, { "-5", -5 },
                                                              { "99999", 0 }, { "1 2", 12 }, { "", 0 },    { "7x", 0 } };
    for( const auto & [text, value] : cases ) EXPECT_EQ( parseNumber( text ), value ) << text;
}

TEST( CommandLineParsing, PositionalsSwitchesAndQuotes )
{
    const CommandLine line = parseCommandLine( { "in", "out", "-p66", "71", "3", "-P-", "\"a", "b\"", "N" } );
    EXPECT_EQ( line.positionals, ( std::vector<std::string>{ "in", "out", "71", "3", "\"a b\"", "N" } ) );
    EXPECT_EQ( line.argument( 'p' ), "-" );
    EXPECT_EQ( line.commandTail, " in out -p66 71 3 -P- \"a b\" N" );
    EXPECT_TRUE( isHelpRequest( "-H" ) );
    EXPECT_FALSE( isHelpRequest( "-p" ) );
}

TEST( CodePage437, GermanTextAndGlyphs )
{
    EXPECT_EQ( cp437ToUtf8( "\x81\x84\xE1\xFE\x15\xC4" ),
               "\xC3\xBC\xC3\xA4\xC3\x9F\xE2\x96\xA0\xC2\xA7\xE2\x94\x80" );   // üäß■§─
    EXPECT_EQ( cp437ToUtf8( "\f\t\r\n" ), "\f\t\r\n" );
    const Utf8Decoding german = utf8ToCp437( "Gr\xC3\xBC\xC3\x9F"
                                             "e \xC2\xA7" );   // Grüße §
    EXPECT_TRUE( german.ok );
    EXPECT_EQ( german.cp437, "Gr\x81\xE1"
                             "e \x15" );
    const Utf8Decoding euro = utf8ToCp437( "5 \xE2\x82\xAC" );
    EXPECT_FALSE( euro.ok );
    EXPECT_EQ( euro.unmappable, U'\u20AC' );
    EXPECT_TRUE( utf8ToCp437( "\xC3" ).invalidSequence );
    for( unsigned b = 1; b < 256; ++b ) {
        const auto byte = static_cast<unsigned char>( b );
        EXPECT_EQ( codePointToCp437( cp437ToCodePoint( byte ) ), byte ) << b;
    }
    EXPECT_EQ( hostTextToCp437( "Einf\x81hrung" ), "Einf\x81hrung" );   // not UTF-8: taken as it is
}

TEST( Locale, Utf8IsChosenByTheFirstSetVariable )
{
    EXPECT_TRUE( localeUsesUtf8( nullptr, nullptr, "de_DE.UTF-8" ) );
    EXPECT_TRUE( localeUsesUtf8( "", "en_US.utf8", nullptr ) );
    EXPECT_FALSE( localeUsesUtf8( "C", nullptr, "de_DE.UTF-8" ) );
    EXPECT_FALSE( localeUsesUtf8( nullptr, nullptr, nullptr ) );
}

}
}
