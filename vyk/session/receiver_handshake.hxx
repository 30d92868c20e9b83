#pragma once
// The receiver's side of the batch start (ZRINIT until a ZFILE or the sender's ZFIN) and the
// batch end (ZFIN until "OO").

#include "zmodem/link.hxx"

#include <array>
#include <cstdint>
#include <vector>

namespace vyk {

struct ReceiverWishes
{
    bool crc32Allowed = true; // not "-16"
    bool timeSync = false;    // "-ts"
    bool secondZfin = false;  // "-oo"
    std::uint32_t timeoutSeconds = 80;
};

struct ReceiverBatch
{
    Frame waitHeader = Frame::ZRINIT; // ZSKIP once right after a skipped file
    std::array<std::uint8_t, 33> attention{};
    std::uint32_t filesReceived = 0;
    std::vector<std::uint8_t> fileInfo; // the data of the last ZFILE
};

// Announces the receiver and reads headers until a file is offered (ZFILE, with its data in
// `batch.fileInfo`), the batch ends (ZCOMPL), or the wait fails.
Frame WaitForFile( ZmodemLink & link, const ReceiverWishes & wishes, ReceiverBatch & batch );

// True for the normal end, false for the special end of the second-ZFIN handling.
bool ReceiverBatchEnd( ZmodemLink & link, const ReceiverWishes & wishes, ReceiverBatch & batch );

} // namespace vyk
