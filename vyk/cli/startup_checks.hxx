#pragma once
// The checks between reading the arguments and opening the port, and the log file choice.

#include "cli/console.hxx"
#include "cli/settings.hxx"

namespace vyk {

// Writes warnings (unless "-w") and errors; returns false when an error ends the run. May reset
// settings that a warning says are ignored.
bool RunStartupChecks( Settings & settings, const SendList & sendList, Console & console );

// Without "-ld"/"-lz", DSZLOG and then VYKLOG pick the log file and its format.
void ChooseLogFromEnvironment( Settings & settings );

} // namespace vyk
