#pragma once
// The receiver: waits for each offered file, picks its name and directory, creates it by the
// overwrite mode (or resumes a partial copy), takes the data with ZRPOS and ZACK replies, and
// closes it with the sender's date and time.

#include "cli/protocol_values.hxx"
#include "screen/transfer_status.hxx"
#include "session/received_name.hxx"
#include "zmodem/link.hxx"

#include <cstdint>
#include <optional>

namespace vyk {

struct ReceiverOptions
{
    ProtocolValues protocol;
    NameRules names;
};

struct RemoteTime
{
    std::int64_t seconds = 0; // the sender's local time, seconds since 1970
    std::uint32_t arrivedTick = 0;
};

struct ReceiveOutcome
{
    int exitCode = 0;                     // 0 or 1
    std::optional<RemoteTime> remoteTime; // from a time-synchronisation file
};

ReceiveOutcome ReceiveBatch( ZmodemLink & link, TransferStatus & status, const ReceiverOptions & options );

} // namespace vyk
