// The -v report: which lines appear for which counts.

#include <gtest/gtest.h>

#include "report.hxx"

namespace paglon {
namespace {

std::vector<std::string> withHeader( std::vector<std::string> lines )
{
    lines.insert( lines.begin(), { "", "> In der Vorlage existieren Textauszeichnungen" } );
    return lines;
}

TEST( Report, NothingCountedGivesOnlyTheFixedLines )
{
    EXPECT_EQ( reportLines( RunCounters{}, FormatterSettings{} ), withHeader( {} ) );
}

TEST( Report, UnbalancedMarkersAreNamed )
{
    RunCounters counters;
    counters.commentLines = 4;
    counters.commentStarts = 2;
    counters.commentEnds = 1;
    counters.tableStarts = 2;
    counters.tableEnds = 1;
    counters.marginStarts = 1;
    counters.hangingIndents = 3;
    EXPECT_EQ(
        reportLines( counters, FormatterSettings{} ),
        withHeader( { " Einrueckungen \"--\": 3; \"++\": 0", " Kommentarzeilen insgesamt: 4",
                      " * unbalanciert - Textende fehlt", " Tabellen markiert: 2",
                      " * unbalanciert - evtl. Formatierungsfehler", " Randmarkierungen: 1", "   unbalanciert" } ) );
}

TEST( Report, JustificationLinesFollowTheSwitches )
{
    RunCounters counters;
    counters.justifyOnMarks = 2;
    FormatterSettings settings;
    settings.justifyAtStart = false;
    EXPECT_EQ( reportLines( counters, settings ),
               withHeader( { "> beim Aufruf war der Pseudo-Blocksatz aus", " Pseudo-Blocksatz ein: 2" } ) );
    settings.neverJustify = true;
    EXPECT_EQ( reportLines( counters, settings ), withHeader( { "> ganz ohne Pseudo-Blockformatierung" } ) );
}

}
}
