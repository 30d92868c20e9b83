/*
 * Calls the emulated PC's interrupt services straight from the host and checks what they leave in
 * the registers, on the stack and in the usage statistics. The fixture resets memory and loads
 * known register values before each of its tests, since the machine is global to the process. A
 * test then sets AX, invokes an interrupt by number and reads the same global cpu back. The usage
 * tests need no machine: they fill the global list of counted calls, and clear it before and
 * after.
 */
#include "machine_test_state.hxx"

#include "cpu/memory_map.hxx"
#include "host/mox_os.hxx"
#include "host/moxtrace.hxx"
#include "machine/interrupt_dispatch.hxx"
#include "machine/interrupt_usage.hxx"
#include "routines/builtin_routines.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
class Dispatch : public ::testing::Test
{
protected:
    // The registers get distinct nonzero values and carry is set, so a test can tell a register
    // that was left alone from one a service wrote. CS:IP is the start of the stub for interrupt
    // 02h, as 6 * 2 = 0Ch, and SS:SP leaves room for a return address.
    void SetUp() override
    {
        ResetMachine();
        g_msAtStart = HostMillisecondsSinceBoot();
        cpu.set_ax( 0 );
        cpu.set_bx( 0x1111 );
        cpu.set_cx( 0x2222 );
        cpu.set_dx( 0x3333 );
        cpu.set_carry( true );
        cpu.set_cs( InterruptRoutineSegment );
        cpu.set_ip( 0x0c );
        cpu.set_ss( 0x2000 );
        cpu.set_sp( 0x100 );
    }
};

// Both nibbles must be decimal digits: 59h passes, 5Ah fails on its low nibble.
bool IsBCD( uint8_t v ) { return ( v & 0x0f ) < 10 && ( v >> 4 ) < 10; }
} // namespace

TEST_F( Dispatch, SmallBiosServicesAnswerInAX )
{
    struct Case
    {
        uint8_t interrupt;
        uint16_t ax_in;
        uint16_t ax_out;
    };
    // Some answers change half of AX only: int 2Ah turns 1234h into 0034h, clearing AH, and int
    // 2Fh turns it into 1201h, setting AL. Where input and output are equal, the service must
    // leave AX as it was. Int 12h answers 0280h, which is 640 KB.
    const Case cases[] = {
        { 0x11, 0x0000, 0x002c },                                                     // 80x25 colour, not the 0021h of 0040:0010
        { 0x12, 0x0000, 0x0280 }, { 0x17, 0x0200, 0x0000 },                           // printer ready
        { 0x17, 0x0100, 0x0100 }, { 0x2a, 0x1234, 0x0034 },                           // no network
        { 0x33, 0x0001, 0x0000 },                                                     // no mouse
        { 0x2f, 0x1234, 0x1201 }, { 0x2f, 0x9700, 0x9700 }, { 0x2f, 0x1687, 0x1687 }, // no DPMI host
        { 0x15, 0x101a, 0x101a },
    };
    for ( const Case & c : cases )
    {
        cpu.set_ax( c.ax_in );
        i8086_invoke_syscall( c.interrupt );
        EXPECT_EQ( cpu.get_ax(), c.ax_out ) << "int " << std::hex << (int) c.interrupt << " ax " << c.ax_in;
    }
}

TEST_F( Dispatch, UnknownInterruptLeavesRegistersAlone )
{
    cpu.set_ax( 0xabcd );
    i8086_invoke_syscall( 0x05 );
    EXPECT_EQ( cpu.get_ax(), 0xabcd );
    EXPECT_EQ( cpu.get_bx(), 0x1111 );
    EXPECT_EQ( cpu.get_cx(), 0x2222 );
    EXPECT_EQ( cpu.get_dx(), 0x3333 );
    EXPECT_TRUE( cpu.get_carry() );
    EXPECT_EQ( cpu.get_ip(), 0x0c );
}

TEST_F( Dispatch, ServicesRunWithInterruptsEnabled )
{
    // Cleared first, so the flag can only be set afterwards if the call itself did it.
    cpu.set_interrupt( false );
    i8086_invoke_syscall( 0x11 );
    EXPECT_TRUE( cpu.get_interrupt() );
}

TEST_F( Dispatch, TickCountStartsAtZero )
{
    cpu.set_ax( 0 );
    i8086_invoke_syscall( 0x1a );
    // CX and DX held 2222h and 3333h, so these zeros must come from the service.
    EXPECT_EQ( cpu.get_cx(), 0 );
    EXPECT_EQ( cpu.get_dx(), 0 );
    EXPECT_EQ( cpu.al(), 0 );
}

TEST_F( Dispatch, WallClockTimeInBCD )
{
    cpu.set_ax( 0x0200 );
    i8086_invoke_syscall( 0x1a );
    EXPECT_FALSE( cpu.get_carry() );
    // BCD values sort like the numbers they show, so plain hex limits work: hour 23 is 23h, below
    // 24h. The limit for seconds lets 60h through, a leap second.
    EXPECT_TRUE( IsBCD( cpu.ch() ) && cpu.ch() < 0x24 );
    EXPECT_TRUE( IsBCD( cpu.cl() ) && cpu.cl() < 0x60 );
    EXPECT_TRUE( IsBCD( cpu.dh() ) && cpu.dh() < 0x61 );
    EXPECT_EQ( cpu.dl(), 0 );
}

TEST_F( Dispatch, HookedVectorsAreRecognised )
{
    EXPECT_FALSE( InterruptHookedByApp( 0x21 ) );
    // A vector is an offset word followed by a segment word. Changing only the segment, at 0:0086h
    // for int 21h, is enough to count as hooked.
    i8086::setmword( 0, 0x21 * 4 + 2, 0x1234 );
    EXPECT_TRUE( InterruptHookedByApp( 0x21 ) );
}

TEST_F( Dispatch, AssemblerRoutineReturnsPastTheTrap )
{
    // Two words are pushed, taking SP from 100h to FCh. The return offset is 0Ch + 3 = 0Fh, past
    // the three trap bytes CD 69 nn.
    invoke_assembler_routine( g_int16_0_seg );
    EXPECT_EQ( cpu.get_cs(), g_int16_0_seg );
    EXPECT_EQ( cpu.get_ip(), 0 );
    EXPECT_EQ( cpu.get_sp(), 0xfc );
    EXPECT_EQ( cpu.pop(), 0x0f ); // the stub's RETF 2
    EXPECT_EQ( cpu.pop(), InterruptRoutineSegment );
}

TEST( InterruptUsage, CountsPerFunctionOrPerInterrupt )
{
    g_InterruptsCalled.clear();
    TrackInterruptsCalled( 0x21, 0x09, true );
    TrackInterruptsCalled( 0x21, 0x09, true );
    TrackInterruptsCalled( 0x21, 0x4c, true );
    // With false as the last argument AH is dropped and FFFFh stored in its place, so these two
    // calls share one entry.
    TrackInterruptsCalled( 0x11, 0x00, false );
    TrackInterruptsCalled( 0x11, 0x05, false );
    ASSERT_EQ( g_InterruptsCalled.size(), 3u );
    EXPECT_EQ( g_InterruptsCalled[ 0 ].calls, 2u );
    EXPECT_EQ( g_InterruptsCalled[ 1 ].c, 0x4c );
    EXPECT_EQ( g_InterruptsCalled[ 2 ].c, 0xffff );
    EXPECT_EQ( g_InterruptsCalled[ 2 ].calls, 2u );
    std::sort( g_InterruptsCalled.begin(), g_InterruptsCalled.end(), compare_int_entries );
    EXPECT_EQ( g_InterruptsCalled[ 0 ].i, 0x11 );
    EXPECT_EQ( g_InterruptsCalled[ 1 ].c, 0x09 );
    g_InterruptsCalled.clear();
}

TEST( InterruptUsage, ReportNamesEachEntry )
{
    std::string path = ( std::filesystem::temp_directory_path() / ( UniqueTempName( "vomek_usage" ) + ".log" ) ).string();
    ASSERT_TRUE( tracer.Enable( path.c_str() ) );
    tracer.SetQuiet( true ); // no process-id prefix, as in a run
    g_InterruptsCalled.clear();
    TrackInterruptsCalled( 0x21, 0x09, true );
    TrackInterruptsCalled( 0x10, 0x04, false ); // no name for AH 04h: counted for int 10h alone
    TrackInterruptsCalled( 0x07, 0x00, false );
    TraceInterruptUsage();
    // The log is shut down before it is read back, so that the whole report is in the file.
    tracer.Shutdown();
    g_InterruptsCalled.clear();
    std::string log;
    {
        std::ifstream in( path ); // closed before the removal, which Windows refuses while it is open
        log.assign( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
    }
    std::filesystem::remove( path );
    // The entries were added as 21h, 10h, 07h, so this also checks that the report sorts them.
    EXPECT_NE( log.find( "Interrupt usage by the app:\n"
                         "  int     ah       calls    name\n"
                         "   07                  1    unknown\n"
                         "   10                  1    bios video\n"
                         "   21     09           1    print string $-terminated\n" ),
               std::string::npos )
        << log;
}
