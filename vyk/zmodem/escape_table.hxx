#pragma once
// Which byte values go on the wire as ZDLE followed by the value XOR 40h.

#include <array>
#include <cstdint>

namespace vyk {

class EscapeTable
{
public:
    // ZDLE, XON, XOFF, 10h and their high-bit twins.
    EscapeTable()
    {
        for ( std::uint8_t b : { 0x10, 0x11, 0x13, 0x18, 0x90, 0x91, 0x93, 0x98 } )
            escaped_[b] = true;
    }
    bool escapes( std::uint8_t byte ) const { return escaped_[byte]; }

    // "-e", or ESCCTL from the receiver: every control character of both halves.
    void escapeAllControl()
    {
        for ( int b = 0; b < 0x20; ++b )
            escaped_[b] = escaped_[b + 0x80] = true;
    }
    // Once chat runs, bytes with the high bit set are never escaped again: chat between two
    // copies of this program relies on it.
    void clearHighHalf()
    {
        for ( int b = 0x80; b < 0x100; ++b )
            escaped_[b] = false;
    }

private:
    std::array<bool, 256> escaped_{};
};

} // namespace vyk
