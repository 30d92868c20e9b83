#include "port/windows/stream_reader.hxx"

#include <algorithm>
#include <cstring>
#include <thread>

namespace vyk {

StreamReader::StreamReader() : arrived_( CreateEventW( nullptr, FALSE, FALSE, nullptr ) ) {}

StreamReader::~StreamReader() { CloseHandle( arrived_ ); }

std::shared_ptr<StreamReader> StreamReader::Start( HANDLE stream )
{
    std::shared_ptr<StreamReader> reader( new StreamReader() );
    std::thread( [reader, stream] { reader->run( stream ); } ).detach();
    return reader;
}

void StreamReader::run( HANDLE stream )
{
    std::vector<std::uint8_t> buffer( 65536 );
    for ( ;; )
    {
        {
            std::unique_lock lock( mutex_ );
            roomFreed_.wait( lock, [this] { return bytes_.size() - taken_ < MostBuffered; } );
        }
        DWORD n = 0;
        const bool read = ReadFile( stream, buffer.data(), static_cast<DWORD>( buffer.size() ), &n, nullptr ) != 0;
        {
            std::lock_guard lock( mutex_ );
            if ( read && n > 0 )
                bytes_.insert( bytes_.end(), buffer.begin(), buffer.begin() + n );
            else
                ended_ = true;
        }
        SetEvent( arrived_ );
        if ( !read || n == 0 )
            return;
    }
}

std::size_t StreamReader::take( std::span<std::uint8_t> area )
{
    std::lock_guard lock( mutex_ );
    const std::size_t n = std::min( area.size(), bytes_.size() - taken_ );
    if ( n == 0 )
        return 0;
    std::memcpy( area.data(), bytes_.data() + taken_, n );
    taken_ += n;
    // The taken front goes once it is large, so that the buffer holds at most what waits.
    if ( taken_ == bytes_.size() || taken_ >= 65536 )
    {
        bytes_.erase( bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>( taken_ ) );
        taken_ = 0;
    }
    roomFreed_.notify_one();
    return n;
}

bool StreamReader::ended()
{
    std::lock_guard lock( mutex_ );
    return ended_ && taken_ == bytes_.size();
}

void StreamReader::waitForBytes( unsigned ms )
{
    {
        std::lock_guard lock( mutex_ );
        if ( ended_ || taken_ < bytes_.size() )
            return;
    }
    WaitForSingleObject( arrived_, ms );
}

} // namespace vyk
