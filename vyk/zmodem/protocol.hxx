#pragma once
// Zmodem protocol constants, frame types and the header record.

#include <array>
#include <cstdint>

namespace vyk {

inline constexpr std::uint8_t ZPAD = 0x2A; // '*'
inline constexpr std::uint8_t ZDLE = 0x18; // also CAN
inline constexpr std::uint8_t CAN = 0x18;
inline constexpr std::uint8_t ZBIN = 0x41;   // 'A'
inline constexpr std::uint8_t ZHEX = 0x42;   // 'B'
inline constexpr std::uint8_t ZBIN32 = 0x43; // 'C'
inline constexpr std::uint8_t ZCRCE = 0x68;
inline constexpr std::uint8_t ZCRCG = 0x69;
inline constexpr std::uint8_t ZCRCQ = 0x6A;
inline constexpr std::uint8_t ZCRCW = 0x6B;
inline constexpr std::uint8_t ZRUB0 = 0x6C;
inline constexpr std::uint8_t ZRUB1 = 0x6D;
inline constexpr std::uint8_t XON = 0x11;
inline constexpr std::uint8_t XOFF = 0x13;
inline constexpr std::uint8_t ChatEscape = 0x1F; // in-band chat lead-in between two copies of vyk

// ZRINIT F0 capability bits.
inline constexpr std::uint8_t CANFDX = 0x01;
inline constexpr std::uint8_t CANOVIO = 0x02;
inline constexpr std::uint8_t CANBRK = 0x04;
inline constexpr std::uint8_t CANFC32 = 0x20;
inline constexpr std::uint8_t ESCCTL = 0x40;
// ZRINIT F1: time-synchronisation offer, understood only by vyk itself.
inline constexpr std::uint8_t TimeSyncOffer = 0x02;
// ZFILE F0 conversion options.
inline constexpr std::uint8_t ZCBIN = 1;
inline constexpr std::uint8_t ZCRESUM = 3;

// The result of a header read: a frame type, or one of the negative outcomes.
enum class Frame : int
{
    CarrierLost = -3,
    Timeout = -2,
    Error = -1,
    ZRQINIT = 0,
    ZRINIT = 1,
    ZSINIT = 2,
    ZACK = 3,
    ZFILE = 4,
    ZSKIP = 5,
    ZNAK = 6,
    ZABORT = 7,
    ZFIN = 8,
    ZRPOS = 9,
    ZDATA = 10,
    ZEOF = 11,
    ZFERR = 12,
    ZCRC = 13,
    ZCHALLENGE = 14,
    ZCOMPL = 15,
    ZCAN = 16, // five CANs from the other side, or a local abort
    ZFREECNT = 17,
    ZCOMMAND = 18,
};

enum class HeaderForm : std::uint8_t
{
    None = 0,
    Binary16 = ZBIN,
    Hex = ZHEX,
    Binary32 = ZBIN32
};

// P0..P3 in wire order. A position is P0 + P1*2^8 + P2*2^16 + P3*2^24; the flag bytes are
// F0 = P3, F1 = P2, F2 = P1, F3 = P0.
using HeaderBytes = std::array<std::uint8_t, 4>;

inline constexpr HeaderBytes PositionBytes( std::uint32_t position )
{
    return { static_cast<std::uint8_t>( position ), static_cast<std::uint8_t>( position >> 8 ),
             static_cast<std::uint8_t>( position >> 16 ), static_cast<std::uint8_t>( position >> 24 ) };
}

inline constexpr HeaderBytes FlagBytes( std::uint8_t f0, std::uint8_t f1 = 0, std::uint8_t f2 = 0, std::uint8_t f3 = 0 )
{
    return { f3, f2, f1, f0 };
}

struct Header
{
    Frame type = Frame::Error;
    HeaderBytes bytes{};
    HeaderForm form = HeaderForm::None;

    std::uint32_t position() const
    {
        return bytes[0] | ( bytes[1] << 8 ) | ( bytes[2] << 16 ) | ( static_cast<std::uint32_t>( bytes[3] ) << 24 );
    }
    std::uint8_t f0() const { return bytes[3]; }
    std::uint8_t f1() const { return bytes[2]; }
};

// How a data subpacket read ended: Good (with its end code ZCRCE, ZCRCG, ZCRCQ or ZCRCW), or a
// failure.
enum class SubpacketStatus : std::uint8_t
{
    Good,
    Error,
    Timeout,
    CarrierLost,
    Cancelled
};

} // namespace vyk
