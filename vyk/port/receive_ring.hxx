#pragma once
// The receive buffer of a port: a ring of 8192 bytes with a low-water mark at one quarter and a
// high-water mark at three quarters of its size.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vyk {

class ReceiveRing
{
public:
    static constexpr std::size_t Size = 8192;
    static constexpr std::size_t LowWater = Size / 4;
    static constexpr std::size_t HighWater = Size - Size / 4;

    std::size_t count() const { return ( write_ + Size - read_ ) % Size; }
    bool empty() const { return read_ == write_; }

    std::optional<std::uint8_t> take()
    {
        if ( empty() )
            return std::nullopt;
        const std::uint8_t b = bytes_[read_];
        read_ = ( read_ + 1 ) % Size;
        return b;
    }
    std::optional<std::uint8_t> peek() const
    {
        if ( empty() )
            return std::nullopt;
        return bytes_[read_];
    }
    // The waiting bytes up to the end of the ring, in one piece.
    std::span<const std::uint8_t> contiguous() const
    {
        const std::size_t end = write_ >= read_ ? write_ : Size;
        return { bytes_.data() + read_, end - read_ };
    }
    void advance( std::size_t n ) { read_ = ( read_ + n ) % Size; }

    void unget( std::uint8_t byte )
    {
        read_ = ( read_ + Size - 1 ) % Size;
        bytes_[read_] = byte;
    }

    // Room for new bytes in one piece. Only called on an empty ring, so the indexes start over
    // and the whole ring but a small reserve for ungetting is free.
    std::span<std::uint8_t> refillArea()
    {
        read_ = write_ = UngetReserve;
        return { bytes_.data() + UngetReserve, Size - 2 * UngetReserve };
    }
    void commit( std::size_t n ) { write_ = ( write_ + n ) % Size; }

private:
    static constexpr std::size_t UngetReserve = 16;
    std::array<std::uint8_t, Size> bytes_{};
    std::size_t read_ = 0;
    std::size_t write_ = 0;
};

} // namespace vyk
