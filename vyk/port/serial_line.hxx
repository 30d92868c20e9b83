#pragma once
// The operations of a serial line that the Zmodem layer uses. The real port (a tty, a pipe or
// a socket) and test lines implement it.

#include <cstdint>
#include <optional>
#include <span>

namespace vyk {

class SerialLine
{
public:
    virtual ~SerialLine() = default;

    virtual std::optional<std::uint8_t> receiveByte() = 0;
    virtual std::optional<std::uint8_t> peekByte() = 0;
    virtual void ungetByte( std::uint8_t byte ) = 0;
    // The bytes already received, in one piece, without waiting (possibly empty), and taking
    // `n` of them: the fast path for data.
    virtual std::span<const std::uint8_t> waiting() = 0;
    virtual void consume( std::size_t n ) = 0;
    virtual void sendBlock( std::span<const std::uint8_t> bytes ) = 0;

    virtual bool carrier() = 0;
    virtual bool cts() = 0;
    virtual void setDtr( bool on ) = 0;
    virtual void setRts( bool on ) = 0;
    virtual bool aboveHighWater() = 0;
    virtual bool belowLowWater() = 0;
    virtual void sendBreak() = 0;
    // True when bytes sent wait in a buffer of the other side whatever it is doing (a pipe, a
    // socket, a pseudo terminal): the pauses that give a receiver on a wire time to catch up are
    // then only lost time.
    virtual bool buffersForPeer() const = 0;

    // Called by every waiting loop while nothing arrives: gives the processor away until input
    // arrives or about one tick has passed.
    virtual void releaseTimeSlice() = 0;
    // Called while output waits for CTS: gives the processor away until CTS may have come or
    // about one tick has passed.
    virtual void waitForCts() = 0;
};

} // namespace vyk
