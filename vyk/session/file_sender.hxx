#pragma once
// The sender: the batch loop over the send list and, per file, the ZFILE offer, the data phase
// with repositioning, window and adaptive block size, and the end of the file.

#include "cli/protocol_values.hxx"
#include "cli/settings.hxx"
#include "screen/transfer_status.hxx"
#include "zmodem/link.hxx"

namespace vyk {

struct SenderOptions
{
    ProtocolValues protocol;
    bool fullPaths = false; // "-p"
};

// Sends the batch; returns 0 or 1 for the exit code (1 when a file failed).
int SendBatch( ZmodemLink & link, TransferStatus & status, const SenderOptions & options, SendList & list );

} // namespace vyk
