#pragma once
// The banner and the three help pages.

#include "cli/console.hxx"

namespace vyk {

void ShowBanner( Console & console );

// Shows the help pages, with a key prompt between them on a terminal. Returns the exit code
// (always 9; Ctrl-C at a prompt ends the help early).
int ShowHelp( Console & console );

} // namespace vyk
