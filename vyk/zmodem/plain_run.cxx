#include "zmodem/plain_run.hxx"

#include <bit>
#include <cstring>

namespace vyk {

PlainRun::PlainRun( const std::array<bool, 256> & plain ) : plain_( plain )
{
    std::size_t count = 0;
    for ( unsigned low = 0; low < 0x80; ++low )
    {
        if ( plain[low] && plain[low | 0x80] )
            continue;
        if ( count == stops_.size() )
            return; // too many: the table alone
        stops_[count++] = Bytes16{} + static_cast<std::uint8_t>( low );
    }
    for ( std::size_t i = count; count > 0 && i < stops_.size(); ++i )
        stops_[i] = stops_[0];
    stopCount_ = count;
}

std::size_t PlainRun::length( std::span<const std::uint8_t> bytes ) const
{
    switch ( stopCount_ )
    {
    case 0:
        return lengthByTable( bytes, 0 );
    case 1:
    case 2:
    case 3:
    case 4:
        return lengthComparing<4>( bytes );
    default:
        return lengthComparing<8>( bytes );
    }
}

std::size_t PlainRun::lengthByTable( std::span<const std::uint8_t> bytes, std::size_t from ) const
{
    std::size_t i = from;
    while ( i < bytes.size() && plain_[bytes[i]] )
        ++i;
    return i;
}

template <std::size_t Stops> std::size_t PlainRun::lengthComparing( std::span<const std::uint8_t> bytes ) const
{
    const std::uint8_t * const p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while ( i + 16 <= n )
    {
        Bytes16 block;
        std::memcpy( &block, p + i, sizeof block );
        block &= 0x7F;
        Bytes16 hits = block == stops_[0];
        for ( std::size_t s = 1; s < Stops; ++s )
            hits |= block == stops_[s];
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::memcpy( &low, &hits, 8 );
        std::memcpy( &high, reinterpret_cast<const char *>( &hits ) + 8, 8 );
        if ( ( low | high ) == 0 )
        {
            i += 16;
            continue;
        }
        // The first candidate; its twin in the other half may still be plain.
        const std::size_t at = i + static_cast<std::size_t>( low ? std::countr_zero( low ) / 8 : 8 + std::countr_zero( high ) / 8 );
        if ( !plain_[p[at]] )
            return at;
        i = at + 1;
    }
    return lengthByTable( bytes, i );
}

} // namespace vyk
