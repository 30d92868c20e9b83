#pragma once
// Reading a stream that cannot be waited on (an anonymous pipe, a file, a socket as another
// system hands it over) on a thread of its own, so that the line can take what has arrived
// without blocking and wait for more with a time limit.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>
#include <windows.h>

namespace vyk {

class StreamReader
{
public:
    // The thread keeps the reader alive while it blocks on the stream, after the line let go.
    static std::shared_ptr<StreamReader> Start( HANDLE stream );
    ~StreamReader();

    // Moves what has arrived into `area`; the number of bytes.
    std::size_t take( std::span<std::uint8_t> area );
    // The stream has ended (or failed) and everything read has been taken.
    bool ended();
    // Until bytes or the end arrive, at most `ms` milliseconds.
    void waitForBytes( unsigned ms );

private:
    StreamReader();
    void run( HANDLE stream );

    // A sender that runs far ahead waits in its own pipe, not in this buffer.
    static constexpr std::size_t MostBuffered = 1 << 20;

    std::mutex mutex_;
    std::condition_variable roomFreed_;
    HANDLE arrived_;
    std::vector<std::uint8_t> bytes_;
    std::size_t taken_ = 0;
    bool ended_ = false;
};

} // namespace vyk
