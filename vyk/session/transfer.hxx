#pragma once
// One batch in one direction over an opened line.

#include "cli/protocol_values.hxx"
#include "cli/settings.hxx"
#include "screen/transfer_status.hxx"
#include "session/file_receiver.hxx"
#include "zmodem/link.hxx"

#include <optional>

namespace vyk {

struct TransferOutcome
{
    int exitCode = 0;                     // 0 success, 1 failure
    std::optional<RemoteTime> remoteTime; // a received time-synchronisation stamp
};

TransferOutcome RunTransfer( const Settings & settings, const ProtocolValues & protocol, SendList & sendList,
                             const ReceiveTarget & target, ZmodemLink & link, TransferStatus & status );

// The own-format log line for a received time stamp, `nowTick` the tick count now. The clock
// of this host is left alone: setting it is not a program's business here.
std::string TimeSyncLine( const RemoteTime & remote, std::uint32_t nowTick );

} // namespace vyk
