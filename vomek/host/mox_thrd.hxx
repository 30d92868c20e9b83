#pragma once
// Owns one worker thread that runs until its stop event is signalled.

#include "host/mox_event.hxx"

#include <memory>
#include <thread>

class CSimpleThread
{
public:
    using ThreadProc = void ( * )( CHostEvent * stop );

    explicit CSimpleThread( ThreadProc proc ) : heventStop( std::make_unique<CHostEvent>() ), hthread( proc, heventStop.get() ) {}
    ~CSimpleThread()
    {
        if ( hthread.joinable() )
            EndThread();
    }
    CSimpleThread( const CSimpleThread & ) = delete;
    CSimpleThread & operator=( const CSimpleThread & ) = delete;

    bool Running() const { return hthread.joinable(); }

    // Signals the stop event and waits for the thread to finish.
    void EndThread()
    {
        if ( !hthread.joinable() )
            return;
        heventStop->Set();
        hthread.join();
    }

private:
    std::unique_ptr<CHostEvent> heventStop;
    std::thread hthread;
};
