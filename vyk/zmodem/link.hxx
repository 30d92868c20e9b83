#pragma once
// The Zmodem line layer shared by sender and receiver: bytes with time-outs and chat decoding,
// escaped output with CTS waits, hex and binary headers, data subpackets, the header search,
// the cancel sequence and the attention string. It talks to the line only through
// `SerialLine`, so it runs the same over a tty, a pipe, a socket or a test line.

#include "port/serial_line.hxx"
#include "port/ticks.hxx"
#include "text/text_pair.hxx"
#include "zmodem/crc.hxx"
#include "zmodem/escape_table.hxx"
#include "zmodem/plain_run.hxx"
#include "zmodem/protocol.hxx"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vyk {

// What the line layer reports to the status screen and the chat.
class LinkEvents
{
public:
    virtual ~LinkEvents() = default;
    // Serves the keyboard; returns true when the user (or a check) aborts the transfer.
    virtual bool serviceKeyboard() { return false; }
    virtual void status( const TextPair & /*text*/, bool /*held*/ ) {}
    virtual void chatCharacter( std::uint8_t /*character*/ ) {}
};

struct LinkOptions
{
    bool ignoreCarrier = false;        // "-d"
    bool ctsFlowControl = true;        // not "-h"
    bool rtsHandling = false;          // "-rts"
    std::uint32_t timeoutSeconds = 80; // "-ti"
    std::uint32_t lineSpeed = 0;       // 0: not known
};

enum class LineStatus : std::uint8_t
{
    Byte,
    Timeout,
    CarrierLost,
    Aborted
};

struct LineByte
{
    LineStatus status = LineStatus::Byte;
    std::uint8_t value = 0;
    bool isByte() const { return status == LineStatus::Byte; }
};

struct SubpacketRead
{
    SubpacketStatus status = SubpacketStatus::Error;
    std::uint8_t endCode = 0; // with Good
    std::size_t length = 0;
    bool endsWith( std::uint8_t code ) const { return status == SubpacketStatus::Good && endCode == code; }
};

class ZmodemLink
{
public:
    static constexpr std::uint32_t DefaultReadTicks = 180;
    static constexpr std::size_t LargestSubpacket = 8192;
    // A largest subpacket with every byte escaped, its end and CRC.
    static constexpr std::size_t LargestEncodedSubpacket = 2 * LargestSubpacket + 64;
    // Room for one encoded subpacket after the bytes that a line buffering for its peer
    // gathers before it writes (see sendData).
    static constexpr std::size_t GatheredOutput = 65536;
    static constexpr std::size_t OutputBufferSize = GatheredOutput + LargestEncodedSubpacket;

    ZmodemLink( SerialLine & line, TickClock & clock, LinkEvents & events, const LinkOptions & options );

    // Byte level.
    LineByte readByte( std::uint32_t ticks = DefaultReadTicks );
    bool peek();
    void drain();
    // Takes waiting XON and XOFF bytes; true when another byte is waiting after them.
    bool dropWaitingFlowControl();
    void put( std::uint8_t byte );
    void flush();
    void unget( std::uint8_t byte ) { line_.ungetByte( byte ); }
    void pause( std::uint32_t ms );
    // A pause that only paces a wire: none where the line buffers for the other side.
    void pace( std::uint32_t ms );
    bool carrierPresent();
    // The line holds what is sent for the other side (a socket, a pipe): much may be on its way.
    bool buffersForPeer() const { return line_.buffersForPeer(); }
    void setRts( bool on ) { line_.setRts( on ); }
    void sendAttention( std::span<const std::uint8_t> attention );
    void sendCancel();
    // A chat character for the other copy: 1Fh, c and c XOR FFh. False when the output buffer
    // has no room for the three bytes.
    bool sendChatCharacter( std::uint8_t character );

    // Frame level.
    void sendHexHeader( Frame type, const HeaderBytes & bytes );
    void sendBinaryHeader( Frame type, const HeaderBytes & bytes );
    // False when an abort cut the subpacket short (then no end was sent).
    bool sendData( std::span<const std::uint8_t> data, std::uint8_t endCode );
    // `firstTicks`: how long to wait for each byte before the header starts.
    Frame readHeader( std::uint32_t firstTicks = DefaultReadTicks );
    const Header & lastHeader() const { return header_; }
    SubpacketRead readData( std::span<std::uint8_t> buffer );

    // State shared with sender, receiver and status screen.
    EscapeTable & escapes() { return escapes_; }
    void activateChat();
    bool chatActive() const { return chatActive_; }
    void setCrc32( bool on ) { crc32_ = on; }
    bool crc32() const { return crc32_; }
    void setAbort( bool on ) { abort_ = on; }
    bool aborted() const { return abort_; }
    std::uint32_t errorCount() const { return errors_; }
    void countError() { ++errors_; }
    std::uint32_t flowStops() const { return flowStops_; }
    // Start of a file: output buffer, error and flow-stop counters.
    void resetForFile();
    void resetFlowStops() { flowStops_ = 0; }
    const LinkOptions & options() const { return options_; }
    LinkEvents & events() { return events_; }

private:
    enum class Unit : std::uint8_t
    {
        Data,
        FrameEnd,
        Cancel,
        BadEscape,
        Timeout,
        CarrierLost,
        Aborted
    };
    struct BinaryByte
    {
        Unit kind;
        std::uint8_t value;
    };

    bool keyboardAbort();
    LineByte waitRaw( std::uint32_t ticks );
    LineByte chatDecode( std::uint32_t ticks );
    void followBufferLevel();
    // Writes the byte as it goes on the wire (one or two bytes) to `to`; returns the count.
    std::size_t escapeInto( std::uint8_t byte, std::uint8_t * to );
    void escapeAndPut( std::uint8_t byte );
    // The bytes through the escaper; `plain` knows the ones that always go out as they are.
    void escapeAndPutAll( std::span<const std::uint8_t> bytes, const PlainRun & plain );
    void putHex( std::uint8_t byte );
    void sendNow( std::uint8_t byte );
    BinaryByte readBinaryByte();
    Frame readHexHeader();
    Frame readBinaryHeader( bool withCrc32 );
    LineByte lineResult( LineStatus status );

    SerialLine & line_;
    TickClock & clock_;
    LinkEvents & events_;
    LinkOptions options_;
    EscapeTable escapes_;
    Header header_;
    std::array<std::uint8_t, OutputBufferSize> out_{};
    std::size_t outFill_ = 0;
    std::uint8_t lastSent_ = 0;
    bool literal1F_ = false;
    bool rtsLowered_ = false;
    bool chatActive_ = false;
    bool crc32_ = false;
    bool abort_ = false;
    std::uint32_t errors_ = 0;
    std::uint32_t flowStops_ = 0;
};

} // namespace vyk
