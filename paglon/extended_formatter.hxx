#pragma once
// Extended mode: front matter, the author's contents list and the body with chapters, pages,
// table captions and cross references, collected in the temporary files.

#include <string>

#include "pseudo_random.hxx"
#include "run_counters.hxx"
#include "settings.hxx"
#include "text_file.hxx"
#include "text_sink.hxx"

namespace paglon {

enum class CrossReferencePass
{
    None = 0,
    First = 1,
    Second = 2
};

struct ExtendedResult
{
    int startHeadingOccurrences = 0;   // below 2: the body never began
    std::string failedFile;            // a temporary file that could not be written or read
};

// One pass over the input. Except in the first pass of -x it leaves the front matter, the
// formatted contents and the body in their temporary files, ready to be joined in that order.
// Input failures stay in `input` for the caller to report.
ExtendedResult runExtendedPass( LineReader & input, const FormatterSettings & settings, CrossReferencePass pass,
                                PseudoRandom & random, FaultLog & log, RunCounters & counters );

}
