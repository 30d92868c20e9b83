#include "host/dos_names.hxx"

#include <gtest/gtest.h>

TEST( DosShortNames, ValidityFollowsDosRules )
{
    struct Case
    {
        const char * name;
        bool valid;
    } cases[] = {
        { "FOO.TXT", true },      { "foo.txt", true },     { "Makefile", true }, { "A", true },
        { "12345678.123", true }, { "README.MD", true },   { "$X~1.{}", true },  { "123456789.TXT", false },
        { "FOO.TEXT", false },    { "foo.tar.gz", false }, { ".bashrc", false }, { "my file.txt", false },
        { "FOO.", false },        { "", false },           { "a+b.c", false },   { "caf\xc3\xa9.txt", false },
    };
    for ( const Case & c : cases )
        EXPECT_EQ( c.valid, IsValidShortName( c.name ) ) << c.name;
}

TEST( DosShortNames, NamePartsDosCouldNotHoldAreRefused )
{
    struct Case
    {
        const char * part;
        bool holdable;
    } cases[] = {
        { "CPI-HEAD.EXE", true }, { "#%&'()@.`{}", true }, { "!$^_~.-", true }, { "\x84\x94.\xe1", true }, { "*.?", true },
        { "MY FILE", true },      { "Q\nR", false },       { "A\tB", false },   { "\x1b", false },         { "A|B", false },
        { "A<B", false },         { "A>B", false },        { "A\"B", false },   { "A[B", false },          { "A]B", false },
        { "A+B", false },         { "A=B", false },        { "A;B", false },    { "A,B", false },          { "A:B", false },
    };
    for ( const Case & c : cases )
        EXPECT_EQ( c.holdable, IsHoldableNamePart( c.part ) ) << c.part;
}

TEST( DosShortNames, AliasesTakeSixCharactersTildeNumberAndExtension )
{
    struct Case
    {
        const char * host;
        int n;
        const char * alias;
    } cases[] = {
        { "verylongname.txt", 1, "VERYLO~1.TXT" },
        { "verylongname.txt", 2, "VERYLO~2.TXT" },
        { "verylongname.txt", 10, "VERYL~10.TXT" },
        { "foo.tar.gz", 1, "FOOTAR~1.GZ" },
        { ".bashrc", 1, "BASHRC~1" },
        { "my file.html", 1, "MYFILE~1.HTM" },
        { "a+b.c", 1, "A_B~1.C" },
        { "...", 1, "_~1" },
        { "Program Files", 3, "PROGRA~3" },
    };
    for ( const Case & c : cases )
    {
        EXPECT_EQ( c.alias, MakeShortAlias( c.host, c.n ) ) << c.host;
        EXPECT_TRUE( IsValidShortName( MakeShortAlias( c.host, c.n ) ) ) << c.host;
    }
}

TEST( DosShortNames, WildcardsMatchPerNameAndExtensionField )
{
    struct Case
    {
        const char * pattern;
        const char * name;
        bool match;
    } cases[] = {
        { "*.*", "FOO.TXT", true },
        { "*.*", "MAKEFILE", true },
        { "*.*", ".", true },
        { "*.*", "..", true },
        { "*", "MAKEFILE", true },
        { "*", "FOO.TXT", false },
        { "*.TXT", "foo.txt", true },
        { "*.TXT", "FOO.TX", false },
        { "F?O.*", "FOO.C", true },
        { "F?O.*", "FO.C", false },
        { "FOO??.C", "FOO.C", true },
        { "FOO*.C", "FOOBAR.C", true },
        { "F*X.C", "FOO.C", true },
        { "*.C?", "A.C", true },
        { "*.C?", "A.CPP", false },
        { "FOO.TXT", "FOO.TXT", true },
        { "foo.txt", "FOO.TXT", true },
        { "FOO", "FOO.TXT", false },
        { "FOO.", "FOO", true },
        { "LONGFILENAME.TXT", "LONGFILE.TXT", true },
        { "???????.???", "FOOBARBZ.TXT", false },
    };
    for ( const Case & c : cases )
        EXPECT_EQ( c.match, MatchesDosPattern( c.pattern, c.name ) ) << c.pattern << " vs " << c.name;
}

TEST( DosShortNames, PatternFieldsPadAndExpandStars )
{
    EXPECT_EQ( "???????????", ToPatternFields( "*.*" ) );
    EXPECT_EQ( "FOO     C  ", ToPatternFields( "foo.c" ) );
    EXPECT_EQ( "AB??????T??", ToPatternFields( "ab*.t*" ) );
    EXPECT_EQ( "..         ", ToPatternFields( ".." ) );
}
