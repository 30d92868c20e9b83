#pragma once
// One batch in one direction over an opened line.

#include "cli/settings.hxx"
#include "zmodem/link.hxx"

namespace vyk {

// Runs the batch and returns the exit code it leads to (0 success, 1 failure).
int RunTransfer( const Settings & settings, const SendList & sendList, ZmodemLink & link );

} // namespace vyk
