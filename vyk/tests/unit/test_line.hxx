#pragma once
// A serial line made of two byte queues and a clock that moves only when the line layer waits:
// time-outs run at once and the bytes sent can be compared exactly. The fast path sees the
// input in small pieces, so that it and the byte-by-byte path both get their share.

#include "port/serial_line.hxx"
#include "port/ticks.hxx"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vyk::test {

class FakeClock final : public TickClock
{
public:
    std::uint32_t now() override { return ticks; }
    void sleepTick() override { ++ticks; }
    std::uint32_t ticks = 0;
};

class TestLine final : public SerialLine
{
public:
    explicit TestLine( FakeClock & clock ) : clock_( clock ) {}

    void feed( std::string_view bytes ) { input.insert( input.end(), bytes.begin(), bytes.end() ); }
    void feed( const std::vector<std::uint8_t> & bytes ) { input.insert( input.end(), bytes.begin(), bytes.end() ); }
    std::size_t pending() const { return input.size() - head_; }
    std::string_view sent() const { return { reinterpret_cast<const char *>( output.data() ), output.size() }; }

    std::optional<std::uint8_t> receiveByte() override
    {
        if ( pending() == 0 )
            return std::nullopt;
        clock_.ticks += ticksPerByte;
        return input[head_++];
    }
    std::optional<std::uint8_t> peekByte() override
    {
        if ( pending() == 0 )
            return std::nullopt;
        return input[head_];
    }
    void ungetByte( std::uint8_t byte ) override
    {
        if ( head_ > 0 )
            input[--head_] = byte;
        else
            input.insert( input.begin(), byte );
    }
    std::span<const std::uint8_t> waiting() override
    {
        return { input.data() + head_, std::min<std::size_t>( FastPathPiece, pending() ) };
    }
    void consume( std::size_t n ) override
    {
        head_ += n;
        clock_.ticks += ticksPerByte * static_cast<std::uint32_t>( n );
    }
    void sendBlock( std::span<const std::uint8_t> bytes ) override { output.insert( output.end(), bytes.begin(), bytes.end() ); }
    bool carrier() override { return carrierOn; }
    bool cts() override { return ctsOn; }
    void setDtr( bool ) override {}
    void setRts( bool ) override {}
    bool aboveHighWater() override { return false; }
    bool belowLowWater() override { return true; }
    void sendBreak() override { ++breaks; }
    bool buffersForPeer() const override { return buffered; }
    void releaseTimeSlice() override { clock_.sleepTick(); }
    void waitForCts() override { clock_.sleepTick(); }

    static constexpr std::size_t FastPathPiece = 7;
    std::vector<std::uint8_t> input;
    std::vector<std::uint8_t> output;
    bool carrierOn = true;
    bool ctsOn = true;
    bool buffered = false;          // a pipe or socket rather than a wire
    std::uint32_t ticksPerByte = 0; // the clock's ticks while each byte arrives (0: no time)
    int breaks = 0;

private:
    FakeClock & clock_;
    std::size_t head_ = 0;
};

} // namespace vyk::test
