#include "host/console_input_queue.hxx"

#include <algorithm>

namespace
{
constexpr uint8_t ControlC = 0x03;
} // namespace

void ConsoleInputQueue::SetInterruptKeyHandler( ConsoleControlHandler handler )
{
    std::lock_guard<std::mutex> lock( mtx );
    interruptHandler = handler;
}

void ConsoleInputQueue::Feed( const uint8_t * bytes, size_t length, Clock::time_point now )
{
    std::lock_guard<std::mutex> lock( mtx );
    pending.insert( pending.end(), bytes, bytes + length );
    lastByte = now;
    Decode( false );
}

void ConsoleInputQueue::Expire( Clock::time_point now )
{
    std::lock_guard<std::mutex> lock( mtx );
    if ( !pending.empty() && now - lastByte >= EscapeWait )
        Decode( true );
}

bool ConsoleInputQueue::HasIncompleteSequence() const
{
    std::lock_guard<std::mutex> lock( mtx );
    return !pending.empty();
}

void ConsoleInputQueue::Decode( bool noMoreComing )
{
    size_t start = 0;
    while ( start < pending.size() )
    {
        DecodedInput decoded = DecodeTerminalInput( pending.data() + start, pending.size() - start, noMoreComing );
        if ( 0 == decoded.consumed )
            break;
        start += decoded.consumed;
        if ( decoded.key )
            Queue( *decoded.key );
    }
    pending.erase( pending.begin(), pending.begin() + (std::ptrdiff_t) start );
}

void ConsoleInputQueue::Push( const HostKeyEvent & key )
{
    std::lock_guard<std::mutex> lock( mtx );
    Queue( key );
}

void ConsoleInputQueue::Queue( const HostKeyEvent & key )
{
    // The terminal delivers the interrupt key as a key; it acts as the host's Ctrl-C event.
    if ( interruptHandler && ControlC == key.character && 0 == ( key.controlKeyState & AltPressed ) &&
         interruptHandler( ControlCEvent ) )
        return;
    events.push_back( key );
}

bool ConsoleInputQueue::OfferInterrupt( int controlType ) const
{
    std::lock_guard<std::mutex> lock( mtx );
    return interruptHandler && interruptHandler( controlType );
}

size_t ConsoleInputQueue::Count() const
{
    std::lock_guard<std::mutex> lock( mtx );
    return events.size();
}

size_t ConsoleInputQueue::Peek( HostKeyEvent * out, size_t max ) const
{
    std::lock_guard<std::mutex> lock( mtx );
    size_t n = std::min( max, events.size() );
    std::copy_n( events.begin(), n, out );
    return n;
}

size_t ConsoleInputQueue::Read( HostKeyEvent * out, size_t max )
{
    std::lock_guard<std::mutex> lock( mtx );
    size_t n = std::min( max, events.size() );
    std::copy_n( events.begin(), n, out );
    events.erase( events.begin(), events.begin() + (std::ptrdiff_t) n );
    return n;
}

void ConsoleInputQueue::Clear()
{
    std::lock_guard<std::mutex> lock( mtx );
    events.clear();
}
