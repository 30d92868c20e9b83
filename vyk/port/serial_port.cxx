#include "port/serial_port.hxx"

#include "port/host_process.hxx"

namespace vyk {

std::string PortDevicePath( int number )
{
    if ( const std::optional<std::string> named = HostEnvironment( "VYK_COM" + std::to_string( number ) ); named && !named->empty() )
        return *named;
    return DefaultPortDevice( number );
}

std::optional<std::uint8_t> SerialPort::receiveByte()
{
    if ( ring_.empty() )
        refill();
    return ring_.take();
}

std::span<const std::uint8_t> SerialPort::waiting()
{
    if ( ring_.empty() )
        refill();
    return ring_.contiguous();
}

std::optional<std::uint8_t> SerialPort::peekByte()
{
    // The sender peeks every 32 bytes while it sends; asking the system each time would cost
    // more than sending. A byte that arrived less than a millisecond ago is seen at the next peek.
    constexpr auto PeekInterval = std::chrono::milliseconds( 1 );
    if ( ring_.empty() )
    {
        const auto now = std::chrono::steady_clock::now();
        if ( now - lastEmptyPeek_ < PeekInterval )
            return std::nullopt;
        refill();
        if ( ring_.empty() )
            lastEmptyPeek_ = now;
    }
    return ring_.peek();
}

} // namespace vyk
