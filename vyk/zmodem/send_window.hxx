#pragma once
// The sender's window: with a receiver buffer length above 0, the subpacket that fills the
// buffer since the last ZDATA header ends with ZCRCW, and the sender waits for the ZACK.

#include <cstdint>

namespace vyk {

class SendWindow
{
public:
    explicit SendWindow( std::uint32_t receiverBuffer ) : buffer_( receiverBuffer ) {}

    // At every ZDATA header.
    void restart() { sent_ = 0; }

    // Counts a subpacket of `length` bytes; true when it has to end with ZCRCW.
    bool fills( std::uint32_t length )
    {
        sent_ += length;
        return buffer_ > 0 && sent_ >= buffer_;
    }

private:
    std::uint32_t buffer_;
    std::uint64_t sent_ = 0;
};

} // namespace vyk
