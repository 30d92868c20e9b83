#pragma once
// The banner and the three help pages.

#include "cli/console.hxx"

#include <optional>
#include <string>
#include <vector>

namespace vyk {

void ShowBanner( Console & console );

// Shows the help pages, with a key prompt between them on a terminal. Returns the exit code
// (always 9; Ctrl-C at a prompt ends the help early).
int ShowHelp( Console & console );

// --help and --version anywhere among the arguments, answered as GNU programs do: the help pages
// without prompts, or the release and the banner line, on standard output with exit code 0.
// Nothing when neither is given.
std::optional<int> AnswerLongOption( const std::vector<std::string> & args, Console & console );

} // namespace vyk
