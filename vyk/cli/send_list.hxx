#pragma once
// Filling the list of files to send from the file arguments.

#include "cli/console.hxx"
#include "cli/settings.hxx"

#include <string>
#include <string_view>

namespace vyk {

// DOS-style name pattern: "*" any run of characters, "?" one character; "*.*" matches every
// name, with or without a dot.
bool MatchesPattern( std::string_view pattern, std::string_view name );

// Adds the files that `argument` names (its name part may hold wildcards); with `recurse`,
// directories matching the pattern are searched for it too. Reports an argument without a
// match ("File not found") and a full list ("too many files") on `console`; neither is an error.
void AddToSendList( SendList & list, const std::string & argument, bool recurse, Console & console );

} // namespace vyk
