// Flags word, stack, addressing and interrupt entry of the CPU state.

#include "test_host.hxx"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class CpuState : public testing::Test
{
protected:
    void SetUp() override { ResetMachine(); }
};

void SetAllNineFlags( bool on )
{
    cpu.fCarry = cpu.fParityEven = cpu.fAuxCarry = cpu.fZero = cpu.fSign = on;
    cpu.fTrap = cpu.fInterrupt = cpu.fDirection = cpu.fOverflow = on;
}

uint16_t WordAtStackTop() { return i8086::mword( cpu.ss, cpu.sp ); }
} // namespace

TEST_F( CpuState, PushfPushesF002WithAllFlagsClearAndFFD7WithAllSet )
{
    LoadCode( { 0x9C, 0x9C } );
    SetAllNineFlags( false );
    Step();
    EXPECT_EQ( 0xF002, WordAtStackTop() );
    SetAllNineFlags( true ); // TF alone does not single-step: only IRET arms the trap
    Step();
    EXPECT_EQ( 0xFFD7, WordAtStackTop() );
}

TEST_F( CpuState, LahfWithAllFlagsClearGives02 )
{
    LoadCode( { 0x9F } );
    cpu.set_ah( 0xFF );
    Step();
    EXPECT_EQ( 0x02, cpu.ah() );
}

TEST_F( CpuState, PopfOfZeroClearsAllFlagsAndStoresZeroUntilRebuilt )
{
    LoadCode( { 0x9D } );
    SetAllNineFlags( true );
    cpu.fTrap = false;
    cpu.push( 0x0000 );
    Step();
    EXPECT_FALSE( cpu.fCarry || cpu.fParityEven || cpu.fAuxCarry || cpu.fZero || cpu.fSign || cpu.fTrap || cpu.fInterrupt ||
                  cpu.fDirection || cpu.fOverflow );
    EXPECT_EQ( 0x0000, cpu.flags );
    EXPECT_EQ( 0xF002, cpu.get_flags() );
}

TEST_F( CpuState, SetFlagsSplitsEveryBit )
{
    cpu.set_flags( 0x0FD5 );
    EXPECT_TRUE( cpu.fCarry && cpu.fParityEven && cpu.fAuxCarry && cpu.fZero && cpu.fSign && cpu.fTrap && cpu.fInterrupt &&
                 cpu.fDirection && cpu.fOverflow );
    EXPECT_EQ( 0xFFD7, cpu.get_flags() );
}

// Each byte of a stack word has its address formed on its own: it wraps within the segment,
// and linear addresses wrap at 1 MB.
TEST_F( CpuState, StackWordBytesWrapOneByOne )
{
    struct Case
    {
        uint16_t ss, sp, sp_after_push;
        uint32_t low_linear, high_linear;
    };
    const Case cases[] = {
        { 0x2000, 0x0001, 0xFFFF, Linear( 0x2000, 0xFFFF ), Linear( 0x2000, 0x0000 ) }, // SP = 1
        { 0xFFFF, 0x0011, 0x000F, 0xFFFFF, 0x00000 },                                   // top of 1 MB
        { 0x2000, 0x0100, 0x00FE, Linear( 0x2000, 0x00FE ), Linear( 0x2000, 0x00FF ) }, // neighbours
    };
    for ( const Case & c : cases )
    {
        ResetMachine();
        cpu.ss = c.ss;
        cpu.sp = c.sp;
        cpu.push( 0xABCD );
        EXPECT_EQ( c.sp_after_push, cpu.sp );
        EXPECT_EQ( 0xCD, memory[ c.low_linear ] ) << std::hex << c.ss << ":" << c.sp;
        EXPECT_EQ( 0xAB, memory[ c.high_linear ] ) << std::hex << c.ss << ":" << c.sp;
        EXPECT_EQ( 0xABCD, cpu.pop() );
        EXPECT_EQ( c.sp, cpu.sp );
    }
}

TEST_F( CpuState, WordOperandAtLinearFFFFFReadsItsHighByteAbove1MB )
{
    // mov ax, [bx] with DS:BX = FFFF:000F
    LoadCode( { 0x8B, 0x07 } );
    cpu.ds = 0xFFFF;
    cpu.bx = 0x000F;
    memory[ 0xFFFFF ] = 0x34;
    memory[ 0x100000 ] = 0x12;
    memory[ 0 ] = 0x99;
    Step();
    EXPECT_EQ( 0x1234, cpu.ax );
}

TEST_F( CpuState, HostAddressingDoesNotWrapButCpuAddressingDoes )
{
    EXPECT_EQ( 0x10FFEFu, i8086::flat_linear( 0xFFFF, 0xFFFF ) );
    EXPECT_EQ( memory + 0x10FFEF, i8086::flat_address( 0xFFFF, 0xFFFF ) );
    EXPECT_EQ( memory + 0x0FFEF, i8086::flat_address8( 0xFFFF, 0xFFFF ) );
}

TEST_F( CpuState, ExternalInterruptWithIfClearChangesNothing )
{
    cpu.fInterrupt = false;
    uint16_t sp = cpu.sp, ip = cpu.ip, cs = cpu.cs;
    EXPECT_FALSE( cpu.external_interrupt( 8 ) );
    EXPECT_EQ( sp, cpu.sp );
    EXPECT_EQ( ip, cpu.ip );
    EXPECT_EQ( cs, cpu.cs );
}

TEST_F( CpuState, ExternalInterruptIsRefusedWhileSingleStepping )
{
    cpu.fInterrupt = true;
    cpu.fTrap = true;
    EXPECT_FALSE( cpu.external_interrupt( 8 ) );
}

TEST_F( CpuState, ExternalInterruptPushesTheCurrentAddressAndClearsIf )
{
    i8086::setmword( 0, 8 * 4, 0x0030 );
    i8086::setmword( 0, 8 * 4 + 2, 0x00C0 );
    cpu.fInterrupt = true;
    cpu.fCarry = true;
    EXPECT_TRUE( cpu.external_interrupt( 8 ) );
    EXPECT_EQ( 0x00C0, cpu.cs );
    EXPECT_EQ( 0x0030, cpu.ip );
    EXPECT_FALSE( cpu.fInterrupt );
    EXPECT_EQ( 0x0100, cpu.pop() );
    EXPECT_EQ( 0x1000, cpu.pop() );
    EXPECT_EQ( 0xF203, cpu.pop() );
}

TEST_F( CpuState, InterruptThroughVectorZeroZeroIsFatal )
{
    LoadCode( { 0xCD, 0x50 } );
    try
    {
        Step();
        FAIL() << "no fatal stop";
    }
    catch ( const HardExit & e )
    {
        EXPECT_STREQ( "fatal error: interrupt vector points to 0:0\n", e.what() );
    }
}

TEST_F( CpuState, ExitEmulateEarlyFromAnotherThreadEndsAnEndlessLoop )
{
    LoadCode( { 0xEB, 0xFE } ); // jmp $
    std::thread peek( [] { cpu.exit_emulate_early(); } );
    cpu.emulate( UINT64_MAX );
    peek.join();
    EXPECT_EQ( 0u, g_State.load() );
    EXPECT_EQ( 0x0100, cpu.ip );
}

TEST_F( CpuState, RunStateBitsAreSetAndClearedIndividually )
{
    cpu.trace_instructions( true );
    cpu.end_emulation();
    EXPECT_EQ( stateTraceInstructions | stateEndEmulation, g_State.load() );
    cpu.trace_instructions( false );
    EXPECT_EQ( stateEndEmulation, g_State.load() );
    EXPECT_EQ( 0u, cpu.emulate( 100 ) );
    EXPECT_EQ( 0u, g_State.load() );
}
