#pragma once
// The -v report after the extended formatter.

#include <string>
#include <vector>

#include "run_counters.hxx"
#include "settings.hxx"

namespace paglon {

// Contract: the report's lines in order; an item appears only when its condition holds.
std::vector<std::string> reportLines( const RunCounters & counters, const FormatterSettings & settings );

}
