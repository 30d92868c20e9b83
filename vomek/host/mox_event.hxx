#pragma once
// An auto-reset event: Set wakes one waiter (or the next one to wait), which clears it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class CHostEvent
{
public:
    static constexpr uint32_t Infinite = UINT32_MAX;

    void Set()
    {
        {
            std::lock_guard<std::mutex> lock( mtx );
            signalled = true;
        }
        cv.notify_one();
    }

    // True when the event was signalled within the time limit (and is now clear again).
    bool Wait( uint32_t timeout_ms = Infinite )
    {
        std::unique_lock<std::mutex> lock( mtx );
        if ( Infinite == timeout_ms )
            cv.wait( lock, [ this ] { return signalled; } );
        else if ( !cv.wait_for( lock, std::chrono::milliseconds( timeout_ms ), [ this ] { return signalled; } ) )
            return false;
        signalled = false;
        return true;
    }

    void Reset()
    {
        std::lock_guard<std::mutex> lock( mtx );
        signalled = false;
    }

private:
    std::mutex mtx;
    std::condition_variable cv;
    bool signalled = false;
};
