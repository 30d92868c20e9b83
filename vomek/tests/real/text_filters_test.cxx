// SORT, FIND, FC and MORE as filters on redirected standard input and output.

#include "dos_root.hxx"

namespace
{
const std::string Fruit = Dos( "pear\napple\nfig\n" );
} // namespace

TEST( RealTextFilters, SortOrdersLinesForwardAndReversed )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    RealDosRoot root;
    root.Install( "msdos-2.0", "SORT.EXE", "Sort.exe" );
    // SORT joins the sorted lines with CR LF and leaves the last one without.
    struct Case
    {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = { { { "Sort.exe" }, "apple\r\nfig\r\npear" }, { { "Sort.exe", "/R" }, "pear\r\nfig\r\napple" } };
    for ( const Case & c : cases )
    {
        ProgramResult r = root.Run( {}, c.args, Fruit );
        ASSERT_FALSE( r.timedOut );
        EXPECT_EQ( c.out, r.out ) << c.args.back();
    }
}

TEST( RealTextFilters, FindSelectsNumbersAndCountsLines )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    RealDosRoot root;
    root.Install( "msdos-2.0", "FIND.EXE", "Find.exe" );
    root.Write( "Fruit.txt", Fruit );
    struct Case
    {
        std::vector<std::string> args;
        std::string input;
        std::string out;
    };
    const Case cases[] = {
        { { "Find.exe", "\"ap\"" }, Fruit, Dos( "apple\n" ) },
        { { "Find.exe", "/V", "/N", "\"p\"" }, Fruit, Dos( "[3]fig\n" ) },
        { { "Find.exe", "/C", "\"p\"", "Fruit.txt" }, "", Dos( "\n---------- Fruit.txt: 2\n" ) },
    };
    for ( const Case & c : cases )
    {
        ProgramResult r = root.Run( {}, c.args, c.input );
        ASSERT_FALSE( r.timedOut );
        EXPECT_EQ( 0, r.exitCode );
        EXPECT_EQ( c.out, r.out ) << c.args[ 1 ];
    }
}

// FIND reads standard input in blocks and moves back to the start of the line each block cuts,
// so every line over many blocks shows whether a read or a move lost or repeated a byte.
TEST( RealTextFilters, FindOverManyBlocksOfRedirectedInputLosesNothing )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    RealDosRoot root;
    root.Install( "msdos-2.0", "FIND.EXE", "Find.exe" );
    std::string text, matching;
    for ( int i = 0; i < 20000; i++ )
    {
        std::string line = "line " + std::to_string( i ) + ( i % 3 ? " other\r\n" : " wanted\r\n" );
        text += line;
        if ( 0 == i % 3 )
            matching += line;
    }
    root.Write( "Big.txt", text );
    ProgramResult fromFile = root.RunWithInputFile( { "Find.exe", "\"wanted\"" }, "Big.txt" );
    EXPECT_EQ( 0, fromFile.exitCode );
    EXPECT_TRUE( matching == fromFile.out ) << "from a file: " << fromFile.out.size() << " bytes, not " << matching.size();
    ProgramResult fromPipe = root.Run( {}, { "Find.exe", "\"wanted\"" }, text );
    EXPECT_EQ( 0, fromPipe.exitCode );
    EXPECT_TRUE( matching == fromPipe.out ) << "from a pipe: " << fromPipe.out.size() << " bytes, not " << matching.size();
}

TEST( RealTextFilters, FcShowsTheDifferingLinesAndNothingForEqualFiles )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    RealDosRoot root;
    root.Install( "msdos-2.0", "FC.EXE", "Fc.exe" );
    root.Write( "Fruit.txt", Fruit );
    root.Write( "Same.txt", Fruit );
    root.Write( "Other.txt", Dos( "pear\nplum\nfig\n" ) );

    ProgramResult same = root.Run( {}, { "Fc.exe", "Fruit.txt", "Same.txt" } );
    ASSERT_FALSE( same.timedOut );
    EXPECT_EQ( std::string::npos, same.out.find( "----------" ) ) << same.out;

    ProgramResult other = root.Run( {}, { "Fc.exe", "Fruit.txt", "Other.txt" } );
    ASSERT_FALSE( other.timedOut );
    EXPECT_NE( std::string::npos, other.out.find( Dos( "----------Fruit.txt\napple\nfig\n" ) ) ) << other.out;
    EXPECT_NE( std::string::npos, other.out.find( Dos( "----------Other.txt\nplum\nfig\n" ) ) ) << other.out;
}

// MORE reads its text from a duplicate of handle 0 and points handle 0 at the console (its
// handle 2) for the key at its prompt, so the text never stands in for keys.
TEST( RealTextFilters, MorePagesShortInputAndStopsAtThePromptWithoutATerminal )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    RealDosRoot root;
    root.Install( "msdos-2.0", "MORE.COM", "More.com" );

    ProgramResult shortText = root.Run( {}, { "More.com" }, Fruit );
    ASSERT_FALSE( shortText.timedOut );
    EXPECT_EQ( 0, shortText.exitCode );
    EXPECT_EQ( "\r\n" + Fruit, shortText.out );

    std::string longText;
    for ( int i = 1; i <= 60; i++ )
        longText += "line " + std::to_string( i ) + "\r\n";
    ProgramResult r = root.Run( {}, { "More.com" }, longText );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( 1, r.exitCode );
    const std::string prompt = "line 23\r\n\r-- More --";
    ASSERT_GE( r.out.size(), prompt.size() ) << r.out;
    EXPECT_EQ( prompt, r.out.substr( r.out.size() - prompt.size() ) ) << "the program's output ends at its prompt";
    EXPECT_EQ( 0u, r.err.find( "no terminal to read a key from while the program waited for one\n" ) ) << r.err;
    EXPECT_EQ( std::string::npos, r.out.find( "line 24" ) ) << r.out;
}
