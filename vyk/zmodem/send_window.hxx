#pragma once
// The sender's window: with a receiver buffer length above 0, the subpacket that fills the
// buffer since the last ZDATA header ends with ZCRCW, and the sender waits for the ZACK. A bound
// on the bytes in flight (see InFlightBound) closes the window the same way.

#include <cstdint>

namespace vyk {

class SendWindow
{
public:
    explicit SendWindow( std::uint32_t receiverBuffer ) : buffer_( receiverBuffer ) {}

    // 0: no bound besides the receiver's buffer.
    void bound( std::uint32_t inFlight ) { flight_ = inFlight; }

    // At every ZDATA header.
    void restart() { sent_ = 0; }

    // Counts a subpacket of `length` bytes; true when it has to end with ZCRCW.
    bool fills( std::uint32_t length )
    {
        sent_ += length;
        return ( buffer_ > 0 && sent_ >= buffer_ ) || ( flight_ > 0 && sent_ >= flight_ );
    }

private:
    std::uint32_t buffer_;
    std::uint32_t flight_ = 0;
    std::uint64_t sent_ = 0;
};

} // namespace vyk
