#include "zmodem/block_size.hxx"

#include <algorithm>
#include <cmath>

namespace vyk {

namespace {

bool Standing( const TransferFigures & f ) { return f.position == 0 && f.earlierBytes == 0; }

// Bytes expected between two errors.
std::uint64_t BytesPerError( const TransferFigures & f )
{
    if ( f.fileErrors > 0 )
        return static_cast<std::uint64_t>( std::llround( f.position / ( f.fileErrors + 0.5 ) ) );
    if ( f.earlierErrors > 0 )
        return std::max<std::uint64_t>(
            2048, static_cast<std::uint64_t>( std::llround( ( f.position + f.earlierBytes ) / ( f.earlierErrors + 0.5 ) ) ) );
    return std::max<std::uint64_t>( 2048, 8ull * f.position );
}

} // namespace

void BlockSizer::startFile( const BlockSizeConfig & config, const TransferFigures & figures, bool earlierFiles )
{
    config_ = config;
    const std::uint32_t speed = config.lineSpeed ? config.lineSpeed : 19200;
    limit_ = std::max<std::uint32_t>( 256, std::min<std::uint32_t>( config.largest, speed / 300 * 256 ) );
    if ( config.receiverBuffer > 0 && config.receiverBuffer < limit_ )
        limit_ = config.receiverBuffer;
    if ( config.requestedStart > 0 )
    {
        size_ = std::min( config.requestedStart, limit_ );
        return;
    }
    size_ = std::min<std::uint32_t>( 1024, limit_ );
    if ( earlierFiles )
    {
        if ( figures.earlierErrors > 1 )
            shrink( figures );
        grow( figures );
        grow( figures );
    }
}

void BlockSizer::afterSubpacket( const TransferFigures & figures )
{
    if ( figures.fileErrors == 0 && figures.earlierErrors > 1 && config_.requestedStart == 0 )
        shrink( figures );
    grow( figures );
}

void BlockSizer::afterReposition( const TransferFigures & figures )
{
    if ( figures.position != 0 )
        shrink( figures );
    else
        size_ = std::max( Smallest, size_ / 4 );
}

void BlockSizer::grow( const TransferFigures & figures )
{
    if ( Standing( figures ) )
        return;
    const std::uint64_t e = BytesPerError( figures );
    std::uint64_t c = size_ + ( config_.escapeAll ? size_ / 8 : size_ / 64 );
    if ( config_.chatActive )
        c += size_ / 256;
    const std::uint64_t k = config_.crc32 ? 7 : 5;
    const std::uint64_t lossNow = e / c * k + c / 2;
    const std::uint64_t lossDoubled = e / ( 2 * c ) * k + c;
    if ( lossDoubled < lossNow )
        size_ = std::min( limit_, size_ * 2 );
}

void BlockSizer::shrink( const TransferFigures & figures )
{
    if ( Standing( figures ) )
        return;
    size_ = std::max( Smallest, size_ / 2 );
}

} // namespace vyk
