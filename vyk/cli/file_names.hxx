#pragma once
// Checks of names the user gives for files the program will create.

#include "cli/settings.hxx"

#include <optional>
#include <string>

namespace vyk {

bool HasWildcards( const std::string & name );

// A log file name: no wildcards, and the file exists or can be created.
bool IsValidLogName( const std::string & name );

// The receive target for a name: an existing directory, or a file name (no wildcards, exists
// or can be created and removed again, name part at most 12 characters) split into its
// directory and name. Nothing when the name is neither.
std::optional<ReceiveTarget> ReceiveTargetFor( const std::string & name );

} // namespace vyk
