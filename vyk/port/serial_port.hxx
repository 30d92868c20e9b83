#pragma once
// The serial line of this host. Port number N is the device named by the environment variable
// VYK_COM<N>, else the host's own name for port N (/dev/ttyS<N-1>, COM<N>); the name "-" stands
// for this process's standard input and output. A serial device is used raw with 8N1. A pipe, a
// socket or a pseudo terminal has no modem lines: carrier is present until the other side hangs
// up, and CTS is present while the line can take more bytes.

#include "port/receive_ring.hxx"
#include "port/serial_line.hxx"
#include "port/ticks.hxx"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace vyk {

// A stream the system has already opened: a file descriptor, or a handle's value on Windows.
using HostStream = std::intptr_t;

// The device path that port number `number` stands for.
std::string PortDevicePath( int number );
// The host's own name for port number `number`.
std::string DefaultPortDevice( int number );

class SerialPort final : public SerialLine
{
public:
    explicit SerialPort( TickClock & clock );
    ~SerialPort() override;
    SerialPort( const SerialPort & ) = delete;
    SerialPort & operator=( const SerialPort & ) = delete;

    // Opens the device and saves its line state. On failure returns false with the reason.
    bool open( const std::string & devicePath, std::string & failure );
    // Uses streams that are already open (standard input and output for "-", a socket in
    // tests); they are not closed by `close`.
    void adopt( HostStream in, HostStream out );
    // Restores the saved line state (dropping DTR first when asked) and closes the device.
    void close( bool dropDtr );
    bool isOpen() const { return open_; }
    // A device with modem lines (a real serial port, not a pseudo terminal or a pipe).
    bool hasModemLines() const { return hasModemLines_; }
    // The line is the terminal or console of the user who started us, with the peer at its
    // far end: every byte on it is the peer's.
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
    bool buffersForPeer() const override { return !hasModemLines_; }
    void releaseTimeSlice() override;
    void waitForCts() override;

private:
    // The system's side: descriptors or handles, and the line state to put back.
    struct Host;

    void refill();

    TickClock & clock_;
    ReceiveRing ring_;
    std::unique_ptr<Host> host_;
    bool open_ = false;
    bool hungUp_ = false;
    bool hasModemLines_ = false;
    bool controllingTerminal_ = false;
    std::chrono::steady_clock::time_point lastEmptyPeek_{};
};

} // namespace vyk
