// The line engine over tables of small paragraphs: reflow, break points, justification,
// indents, margin marking and the fault log.

#include <gtest/gtest.h>

#include "line_engine.hxx"
#include "markers.hxx"

namespace paglon {
namespace {

struct CollectingSink : TextSink
{
    std::vector<std::string> lines;
    void writeLine( std::string_view text ) override { lines.emplace_back( text ); }
    void writeRaw( std::string_view text ) override { lines.push_back( std::string( "<raw>" ).append( text ) ); }
};

struct CollectingLog : FaultLog
{
    std::vector<std::string> entries;
    void addEntry( uint64_t lineNumber, std::string_view separator, std::string_view text ) override
    {
        entries.push_back( std::to_string( lineNumber ) + std::string( separator ) + std::string( text ) );
    }
};

struct EngineCase
{
    const char * name;
    std::vector<std::string> input;   // "<<|" and ">>|" steer margin marking, "=off" justification
    std::vector<std::string> output;
    std::vector<std::string> log;
    int lineWidth = 20;
    int leftMargin = 3;
};

// Runs the lines through the engine the way the simple formatter does, then writes what is left.
void runEngine( const EngineCase & c, CollectingSink & sink, CollectingLog & log )
{
    PseudoRandom random;
    LineEngine engine( { c.lineWidth, c.leftMargin, false, false }, random, sink, log );
    uint64_t lineNumber = 0;
    for( std::string line : c.input ) {
        ++lineNumber;
        if( line == "=off" )
            engine.setJustifyActive( false );
        else if( isMarginStart( line ) )
            engine.beginMarginMarking();
        else if( isMarginEnd( line ) )
            engine.endMarginMarking();
        else {
            if( isIndent( line ) ) line = engine.applyIndentMarker( line, IndentKind::Indent );
            if( isHangingIndent( line ) ) line = engine.applyIndentMarker( line, IndentKind::Hanging );
            engine.addTextLine( line, lineNumber );
        }
        engine.afterInputLine();
    }
    engine.flushIfPending();
}

class LineEngineTable : public testing::TestWithParam<EngineCase>
{};

TEST_P( LineEngineTable, WritesTheExpectedLines )
{
    CollectingSink sink;
    CollectingLog log;
    runEngine( GetParam(), sink, log );
    EXPECT_EQ( sink.lines, GetParam().output );
    EXPECT_EQ( log.entries, GetParam().log );
}

// Width 20 behind margin 3: the text starts in column 4 after the mark's two blanks and one more.
const EngineCase EngineCases[] = {
    { "ShortLinesAreCopiedNotJoined", { "abc", "def" }, { "   abc", "   def" }, {} },
    { "LongLineIsCutAtBlanksAndJustified",
      { "aaaa bbbb cccc dddd eeee ffff" },
      { "   aaaa  bbbb cccc dddd", "   eeee ffff" },
      {} },
    { "HyphenEndsTheLine", { "abcdefgh ijklmn-opqrstu vw" }, { "   abcdefgh     ijklmn-", "   opqrstu vw" }, {} },
    { "HyphenJustPastTheWidthDoesNotStay",
      { "aaaa bbbb cccc ddddd-eeee" },
      { "   aaaa    bbbb    cccc", "   ddddd-eeee" },
      {} },
    { "SlashAndSecondWordGoToTheNextLine",
      { "aaaaaaaaa bbbbb und/oder cc" },
      { "   aaaaaaaaa  bbbbb und", "   /oder cc" },
      {} },
    { "UnbreakableLineIsLoggedAndWrittenAlone",
      { "aaaa bbbb cccc dddd eeee", "abcdefghijklmnopqrstuvwxyz" },
      { "   aaaa  bbbb cccc dddd", "   eeee", "   abcdefghijklmnopqrstuvwxyz" },
      { "2: abcdefghijklmnopqrstuvwxyz" } },
    { "WithoutJustificationALongWordIsCutHard",
      { "=off", "abcdefghijklmnopqrstuvwxyz" },
      { "   abcdefghijklmnopqrst", "   uvwxyz" },
      { "2: abcdefghijklmnopqrstuvwxyz" } },
    { "LineWithoutBlanksIsLogged",
      { "abcdefghijklmnop qrstuvwxyz" },
      { "   abcdefghijklmnop", "   qrstuvwxyz" },
      { "1: abcdefghijklmnop" } },
    { "ContinuedParagraphLogsTheLineBefore",
      { "aaaa bbbb cccc dddd eeee", "abcdefghijklmnopq rstu" },
      { "   aaaa  bbbb cccc dddd", "   eeee", "   abcdefghijklmnopq", "   rstu" },
      { "1:~eeee", "1:~abcdefghijklmnopq" } },
    { "EmptyLineEndsParagraphWithItsBlank",
      { "aaaa bbbb cccc dddd eeee", "" },
      { "   aaaa  bbbb cccc dddd", "   eeee ", "" },
      {} },
    { "IndentMarkerIndentsEveryLine", { "++05aaaa bbbb cccc dddd" }, { "        aaaa  bbbb cccc", "        dddd" }, {} },
    { "HangingMarkerPutsTheLabelInTheIndent",
      { "--04a)  aaaa bbbb cccc dddd" },
      { "   a)  aaaa  bbbb  cccc", "       dddd" },
      {} },
    { "IndentMarkerWithLettersStaysText", { "++ab text" }, { "   ++ab text" }, {} },
    { "IndentAsWideAsTheLineStaysText", { "++20 text" }, { "   ++20 text" }, {} },
    { "MarkedPassageMarksEmptyLinesToo", { ">>|", "abc", "", "<<|", "def" }, { "|  abc", "| ", "   def" }, {} },
    { "MarginBelowThreeLeavesOnlyTheMark", { "abc" }, { "  abc" }, {}, 20, 1 },
    { "WidthAboveEightyIsSupported",
      { std::string( 50, 'a' ) + " " + std::string( 50, 'b' ) },
      { "   " + std::string( 50, 'a' ), "   " + std::string( 50, 'b' ) },
      { "1: " + std::string( 50, 'a' ) },
      90,
      3 },
};

INSTANTIATE_TEST_SUITE_P( Cases, LineEngineTable, testing::ValuesIn( EngineCases ),
                          []( const testing::TestParamInfo<EngineCase> & param ) {
                              return std::string( param.param.name );
                          } );

TEST( LineEngine, TwoRunsGiveTheSameLines )
{
    const EngineCase text = { "", { "eins zwei drei vier fuenf sechs sieben acht neun zehn elf zwoelf dreizehn" }, {}, {} };
    CollectingSink first, second;
    CollectingLog log;
    runEngine( text, first, log );
    runEngine( text, second, log );
    EXPECT_EQ( first.lines, second.lines );
    ASSERT_GE( first.lines.size(), 3u );
    EXPECT_EQ( first.lines[0].size(), 23u );
}

TEST( LineEngine, AVeryLongLineLosesNoWordAndFillsEveryLine )
{
    std::string line;
    std::vector<std::string> words;
    for( int i = 0; line.size() < 20000; ++i ) {
        words.push_back( std::string( 1 + i % 9, static_cast<char>( 'a' + i % 26 ) ) );
        line += words.back() + " ";
    }
    line += "ende";
    words.push_back( "ende" );
    const EngineCase text = { "", { line }, {}, {} };
    CollectingSink sink;
    CollectingLog log;
    runEngine( text, sink, log );
    std::vector<std::string> written;
    for( size_t i = 0; i < sink.lines.size(); ++i ) {
        const std::string & out = sink.lines[i];
        if( i + 1 < sink.lines.size() ) {
            EXPECT_EQ( out.size(), 23u ) << out;
        }
        size_t start = 3;
        while( start < out.size() ) {
            const size_t blank = out.find( ' ', start );
            const size_t end = blank == std::string::npos ? out.size() : blank;
            if( end > start ) written.push_back( out.substr( start, end - start ) );
            start = end + 1;
        }
    }
    EXPECT_EQ( written, words );
    EXPECT_TRUE( log.entries.empty() );
}

TEST( UnbreakableLine, DependsOnLongestWordAndGap )
{
    EXPECT_FALSE( isUnbreakable( std::string( 17, 'a' ) + " b", 20 ) );
    EXPECT_TRUE( isUnbreakable( std::string( 18, 'a' ) + " b", 20 ) );
    EXPECT_FALSE( isUnbreakable( "a      b", 20 ) );   // six blanks: not more than a third
    EXPECT_TRUE( isUnbreakable( "a       b", 20 ) );
}

}
}
