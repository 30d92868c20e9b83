#include "host/mox_durat.hxx"

#include <chrono>
#include <mutex>

uint64_t time_since_last()
{
    static std::mutex mtx;
    static bool started = false;
    static std::chrono::steady_clock::time_point last;

    std::lock_guard<std::mutex> lock( mtx );
    auto now = std::chrono::steady_clock::now();
    if ( !started )
    {
        started = true;
        last = now;
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>( now - last ).count();
    last = now;
    return (uint64_t) ms;
}
