#pragma once
// A serial line on Linux. Port number N is the device named by the environment variable
// VYK_COM<N>, else /dev/ttyS<N-1>; the name "-" stands for this process's standard input and
// output. A tty is used raw with 8N1. A pipe, a socket or a pseudo terminal has no modem lines:
// carrier is present until the other side hangs up, and CTS is present while the line can take
// more bytes (a pseudo terminal: always; a socket: while its queue leaves room for two largest
// subpackets, which keeps it well filled).

#include "port/receive_ring.hxx"
#include "port/serial_line.hxx"
#include "port/ticks.hxx"

#include <chrono>
#include <memory>
#include <string>

namespace vyk {

// The device path that port number `number` stands for.
std::string PortDevicePath( int number );

class PosixSerialPort final : public SerialLine
{
public:
    explicit PosixSerialPort( TickClock & clock );
    ~PosixSerialPort() override;
    PosixSerialPort( const PosixSerialPort & ) = delete;
    PosixSerialPort & operator=( const PosixSerialPort & ) = delete;

    // Opens the device and saves its line state. On failure returns false with the reason.
    bool open( const std::string & devicePath, std::string & failure );
    // Uses descriptors that are already open (standard input and output for "-", a socket in
    // tests); they are not closed by `close`.
    void adopt( int inFd, int outFd );
    // Restores the saved line state (dropping DTR first when asked) and closes the device.
    void close( bool dropDtr );
    bool isOpen() const { return inFd_ >= 0; }
    bool isTty() const { return tty_; }
    // A tty with modem lines (a real serial port, not a pseudo terminal).
    bool hasModemLines() const { return tty_ && hasModemLines_; }
    // The line is this process's controlling terminal (a user's session that started us, with
    // the peer at its far end): every byte on it is the peer's.
    bool isControllingTerminal() const { return controllingTerminal_; }

    // The speed the device runs at now, 0 when it has none (pipes, sockets).
    std::uint32_t currentSpeed() const;
    // Sets speed (0: keep), 8N1 and RTS/CTS flow control. False when the speed is not possible.
    bool setLine( std::uint32_t bitsPerSecond, bool hardwareFlow );

    std::optional<std::uint8_t> receiveByte() override;
    std::optional<std::uint8_t> peekByte() override;
    void ungetByte( std::uint8_t byte ) override { ring_.unget( byte ); }
    std::span<const std::uint8_t> waiting() override;
    void consume( std::size_t n ) override { ring_.advance( n ); }
    void sendBlock( std::span<const std::uint8_t> bytes ) override;
    bool carrier() override;
    bool cts() override;
    void setDtr( bool on ) override;
    void setRts( bool on ) override;
    bool aboveHighWater() override { return ring_.count() > ReceiveRing::HighWater; }
    bool belowLowWater() override { return ring_.count() < ReceiveRing::LowWater; }
    void sendBreak() override;
    bool buffersForPeer() const override { return !hasModemLines(); }
    void releaseTimeSlice() override;
    void waitForCts() override;

private:
    struct SavedState;

    void refill();
    void setModemLine( int line, bool on );

    TickClock & clock_;
    ReceiveRing ring_;
    int inFd_ = -1;
    int outFd_ = -1;
    bool ownsFd_ = false;
    bool tty_ = false;
    bool hungUp_ = false;
    bool hasModemLines_ = false;
    bool controllingTerminal_ = false;
    bool socketInput_ = false;
    bool streaming_ = false;   // the last read filled the whole buffer
    int socketSendBuffer_ = 0; // bytes; 0 when the output is not a socket
    std::unique_ptr<SavedState> saved_;
    std::chrono::steady_clock::time_point lastEmptyPeek_{};
};

} // namespace vyk
