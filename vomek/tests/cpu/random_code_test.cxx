// Random bytes run as code from random register states: every run ends by its cycle budget,
// a HLT or the orderly fatal stop, and (under the sanitizers) without touching anything
// outside the emulator's arrays. Every third run is traced, so the disassembler sees the
// random bytes too.

#include "test_host.hxx"

#include "host/moxtrace.hxx"

#include <gtest/gtest.h>

#include <random>

TEST( RandomCode, EveryRunEndsInAnOrderlyWay )
{
    std::mt19937 random( 8086 );
    int fatal_stops = 0;
    ASSERT_TRUE( tracer.Enable( "/dev/null" ) );
    for ( int run = 0; run < 3000; run++ )
    {
        RandomMachine( random );
        cpu.fSyscallEnabled = 0 == run % 2;
        bool traced = 0 == run % 3;
        cpu.trace_instructions( traced );
        try
        {
            cpu.emulate( traced ? 2000 : 20000 );
        }
        catch ( const HardExit & )
        {
            fatal_stops++;
        }
    }
    cpu.trace_instructions( false );
    tracer.Shutdown();
    EXPECT_GT( fatal_stops, 0 ); // F1h and friends do turn up
}
