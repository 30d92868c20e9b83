#pragma once
// One batch in one direction over an opened line.

#include "cli/protocol_values.hxx"
#include "cli/settings.hxx"
#include "zmodem/link.hxx"

namespace vyk {

// Runs the batch and returns the exit code it leads to (0 success, 1 failure).
int RunTransfer( const ProtocolValues & protocol, Mode mode, const SendList & sendList, ZmodemLink & link );

} // namespace vyk
