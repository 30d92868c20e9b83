#pragma once
// Keys typed on the terminal, waiting to be taken: bytes go in as they are read (or, from a host
// that reports key events itself, the events), decoded key events come out. No I/O; the reader
// owns the terminal and feeds this.

#include "host/control_event.hxx"
#include "host/key_decoder.hxx"

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

class ConsoleInputQueue
{
public:
    using Clock = std::chrono::steady_clock;
    // How long an ESC (or another incomplete sequence) waits for the rest of its sequence.
    static constexpr std::chrono::milliseconds EscapeWait { 40 };

    // With a handler, Ctrl-C is handed to it instead of being queued (unless it declines).
    void SetInterruptKeyHandler( ConsoleControlHandler handler );

    // Adds bytes read at `now` and decodes every complete key.
    void Feed( const uint8_t * bytes, size_t length, Clock::time_point now );
    // Decodes what is still incomplete once the escape wait since the last byte has passed.
    void Expire( Clock::time_point now );
    bool HasIncompleteSequence() const;
    // Adds one key event as the host reported it.
    void Push( const HostKeyEvent & key );
    // Hands an interrupt event of the host (controlType as for the handler) to the handler;
    // false when there is none or it declined.
    bool OfferInterrupt( int controlType ) const;

    size_t Count() const;
    // Copies (Peek) or removes (Read) up to `max` of the oldest events.
    size_t Peek( HostKeyEvent * out, size_t max ) const;
    size_t Read( HostKeyEvent * out, size_t max );
    void Clear();

private:
    void Decode( bool noMoreComing );
    // The caller holds mtx.
    void Queue( const HostKeyEvent & key );

    mutable std::mutex mtx;
    std::vector<uint8_t> pending;
    Clock::time_point lastByte {};
    std::deque<HostKeyEvent> events;
    ConsoleControlHandler interruptHandler = nullptr;
};
