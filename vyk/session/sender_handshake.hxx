#pragma once
// The sender's side of the batch start (ZRQINIT until the receiver's ZRINIT) and batch end
// (ZFIN until the receiver's ZFIN, then "OO").

#include "zmodem/link.hxx"

#include <cstdint>

namespace vyk {

struct SenderWishes
{
    bool crc32Allowed = true; // not "-16"
    bool timeSync = false;    // "-ts"
};

// What the receiver's ZRINIT announced, as far as the sender takes it up.
struct ReceiverCapabilities
{
    std::uint32_t bufferLength = 0; // 0: no limit
    bool crc32 = false;
    bool escapeAll = false;
    bool timeSync = false;
};

// Up to ten rounds of attention string and ZRQINIT, each followed by reading the answer;
// only a time-out repeats. ZRINIT on success; CRC-32 and escaping are set on the link.
Frame SenderHandshake( ZmodemLink & link, const SenderWishes & wishes, ReceiverCapabilities & receiver );

// Reads up to ten headers for the receiver's ZRINIT.
Frame GetReceiverInit( ZmodemLink & link, const SenderWishes & wishes, ReceiverCapabilities & receiver );

void SenderBatchEnd( ZmodemLink & link );

} // namespace vyk
