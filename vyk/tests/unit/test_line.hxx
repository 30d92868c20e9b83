#pragma once
// A serial line made of two byte queues and a clock that moves only when the line layer waits:
// time-outs run at once and the bytes sent can be compared exactly.

#include "port/serial_line.hxx"
#include "port/ticks.hxx"

#include <cstdint>
#include <deque>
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
    std::string_view sent() const { return { reinterpret_cast<const char *>( output.data() ), output.size() }; }

    std::optional<std::uint8_t> receiveByte() override
    {
        if ( input.empty() )
            return std::nullopt;
        const std::uint8_t b = input.front();
        input.pop_front();
        return b;
    }
    std::optional<std::uint8_t> peekByte() override
    {
        if ( input.empty() )
            return std::nullopt;
        return input.front();
    }
    void ungetByte( std::uint8_t byte ) override { input.push_front( byte ); }
    void sendBlock( std::span<const std::uint8_t> bytes ) override { output.insert( output.end(), bytes.begin(), bytes.end() ); }
    bool carrier() override { return carrierOn; }
    bool cts() override { return ctsOn; }
    void setDtr( bool ) override {}
    void setRts( bool ) override {}
    bool aboveHighWater() override { return false; }
    bool belowLowWater() override { return true; }
    void sendBreak() override { ++breaks; }
    void releaseTimeSlice() override { clock_.sleepTick(); }

    std::deque<std::uint8_t> input;
    std::vector<std::uint8_t> output;
    bool carrierOn = true;
    bool ctsOn = true;
    int breaks = 0;

private:
    FakeClock & clock_;
};

} // namespace vyk::test
