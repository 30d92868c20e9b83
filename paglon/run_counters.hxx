#pragma once
// What a pass counts for the closing lines and the -v report.

#include <cstdint>

namespace paglon {

struct RunCounters
{
    uint64_t inputLines = 0;

    uint64_t frontMatterLines = 0;
    uint64_t formFeedLines = 0;
    uint64_t chapterHeadings = 0;
    uint64_t subChapters = 0;
    uint64_t escapedSquares = 0;
    uint64_t hangingIndents = 0;   // "--"
    uint64_t indents = 0;          // "++"
    uint64_t commentLines = 0;
    uint64_t commentStarts = 0;
    uint64_t commentEnds = 0;
    uint64_t tableStarts = 0;        // >>T
    uint64_t captionOnlyMarks = 0;   // >>N
    uint64_t tableEnds = 0;          // <<T
    uint64_t captions = 0;
    uint64_t marginStarts = 0;
    uint64_t marginEnds = 0;
    uint64_t extraHeaders = 0;      // >>F0 without page format
    uint64_t extraPageBreaks = 0;   // >>FF without page format
    uint64_t justifyOffMarks = 0;
    uint64_t justifyOnMarks = 0;
    uint64_t targets = 0;
    uint64_t references = 0;
};

}
