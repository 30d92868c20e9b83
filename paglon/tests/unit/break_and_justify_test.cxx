// Break selection and pseudo-justification on their own.

#include <gtest/gtest.h>

#include "break_selection.hxx"
#include "justification.hxx"

namespace paglon {
namespace {

struct BreakCase
{
    const char * buffer;
    size_t width;
    bool found;
    size_t length;
};

class BreakTable : public testing::TestWithParam<BreakCase>
{};

TEST_P( BreakTable, ChoosesTheBreak )
{
    const BreakChoice choice = selectBreak( GetParam().buffer, GetParam().width );
    EXPECT_EQ( choice.found, GetParam().found ) << GetParam().buffer;
    if( GetParam().found ) {
        EXPECT_EQ( choice.length, GetParam().length ) << GetParam().buffer;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BreakTable,
    testing::Values( BreakCase{ "abc def", 3, true, 4 },      // the blank right after the width
                     BreakCase{ "ab cdefgh", 5, true, 3 },    // back to the blank
                     BreakCase{ "a bcdefgh", 5, false, 0 },   // a blank in the first two columns is no break
                     BreakCase{ "abcd/efgh", 6, true, 4 },    // the slash starts the next line
                     BreakCase{ "ab(/cdefg", 5, false, 0 },   // a slash after '(' is no break point
                     BreakCase{ "abcd (/efg", 7, true, 5 },
                     BreakCase{ "abc \x84/\x94\x81", 6, true, 5 },   // umlauts count as letters before a slash
                     BreakCase{ "abcd (-efgh", 8, true, 5 },         // a hyphen after '(' is no break point
                     BreakCase{ "abc", 5, true, 3 } ) );             // past the end reads as a blank

struct JustifyCase
{
    const char * line;
    size_t width;
    const char * justified;
};

class JustifyTable : public testing::TestWithParam<JustifyCase>
{};

// Each case starts from a fresh generator: the draws from state 0 are 0, 0, 2 for three gaps.
TEST_P( JustifyTable, WidensGapsInRandomOrderRoundByRound )
{
    PseudoRandom random;
    EXPECT_EQ( pseudoJustify( GetParam().line, GetParam().width, random ), GetParam().justified );
}

INSTANTIATE_TEST_SUITE_P( Cases, JustifyTable,
                          testing::Values( JustifyCase{ "a b c d", 7, "a b c d" }, JustifyCase{ "a b c d", 8, "a  b c d" },
                                           JustifyCase{ "a b c d", 9, "a  b c  d" },
                                           JustifyCase{ "a b c d", 10, "a  b  c  d" },
                                           JustifyCase{ "ab cd", 8, "ab    cd" } ) );

TEST( PseudoRandom, FollowsTheLinearCongruence )
{
    PseudoRandom random;
    std::vector<uint32_t> draws;
    for( int i = 0; i < 5; ++i ) draws.push_back( random.draw( 100 ) );
    EXPECT_EQ( draws, ( std::vector<uint32_t>{ 0, 3, 86, 20, 27 } ) );
    EXPECT_EQ( PseudoRandom().draw( 1 ), 0u );
}

}
}
