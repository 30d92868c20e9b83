#pragma once
// Simple mode: the line engine alone, from the input file straight to the output.

#include "pseudo_random.hxx"
#include "run_counters.hxx"
#include "settings.hxx"
#include "text_file.hxx"
#include "text_sink.hxx"

namespace paglon {

// Formats every line of `input` into `output`; the text left in the paragraph buffer at the
// end is written as a last line, so no words are lost.
void formatSimple( LineReader & input, TextSink & output, FaultLog & log, const FormatterSettings & settings,
                   PseudoRandom & random, RunCounters & counters );

}
