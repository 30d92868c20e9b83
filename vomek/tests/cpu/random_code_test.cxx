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
    auto word = [ & ] { return static_cast<uint16_t>( random() ); };
    int fatal_stops = 0;
    ASSERT_TRUE( tracer.Enable( "/dev/null" ) );
    for ( int run = 0; run < 3000; run++ )
    {
        ResetMachine();
        // Random code at CS:IP and random words in the vector table and around the operands.
        cpu.cs = word();
        cpu.ip = word();
        for ( int i = 0; i < 64; i++ )
            i8086::setmbyte( cpu.cs, static_cast<uint16_t>( cpu.ip + i ), static_cast<uint8_t>( random() ) );
        for ( int i = 0; i < 64; i++ )
            i8086::setmword( 0, static_cast<uint16_t>( random() % 0x400 ), word() );
        cpu.ax = word(), cpu.bx = word(), cpu.cx = word(), cpu.dx = word();
        cpu.si = word(), cpu.di = word(), cpu.bp = word(), cpu.sp = word();
        cpu.ds = word(), cpu.es = word(), cpu.ss = word();
        cpu.set_flags( static_cast<uint16_t>( word() & ~0x0100 ) );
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
