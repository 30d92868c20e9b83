// The 80286 model where the hardware vectors do not reach: ENTER, the 0Fh group, the A20 gate,
// the address a fault pushes, and the execution path, which must not run 286 code as 8086 code.

#include "test_host.hxx"

#include "host/moxtrace.hxx"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr uint8_t Hlt = 0xF4;
constexpr uint16_t HandlerSegment = 0x3000;

// Vector n leads to a HLT of its own at 3000:(n * 2).
void VectorToHlt( uint8_t n )
{
    i8086::setmword( 0, static_cast<uint16_t>( n * 4 ), static_cast<uint16_t>( n * 2 ) );
    i8086::setmword( 0, static_cast<uint16_t>( n * 4 + 2 ), HandlerSegment );
    i8086::setmbyte( HandlerSegment, static_cast<uint16_t>( n * 2 ), Hlt );
}

uint16_t StackWord( int index ) { return i8086::mword( cpu.ss, static_cast<uint16_t>( cpu.sp + 2 * index ) ); }

struct Case
{
    const char * name;
    std::vector<uint8_t> code;          // at 1000:0100
    std::function<void()> setup;        // after the reset to the 286 model
    int steps;                          // instructions run
    std::function<void()> expectations; // checked afterwards
};

const Case Cases[] = {
    { "EnterWithoutNestingMakesTheFrame",
      { 0xC8, 0x08, 0x00, 0x00 },
      [] { cpu.bp = 0x1234; },
      1,
      [] {
          EXPECT_EQ( 0xFFFC, cpu.bp );
          EXPECT_EQ( 0xFFF4, cpu.sp );
          EXPECT_EQ( 0x1234, i8086::mword( cpu.ss, 0xFFFC ) );
          EXPECT_EQ( 0x0104, cpu.ip );
      } },
    { "EnterAtLevelTwoCopiesTheOuterFramePointer",
      { 0xC8, 0x04, 0x00, 0x02 },
      [] {
          cpu.bp = 0x8000;
          i8086::setmword( cpu.ss, 0x7FFE, 0xAAAA );
      },
      1,
      [] {
          EXPECT_EQ( 0xFFFC, cpu.bp );
          EXPECT_EQ( 0xFFF4, cpu.sp );
          EXPECT_EQ( 0xFFFC, StackWord( 2 ) ); // the new frame pointer
          EXPECT_EQ( 0xAAAA, StackWord( 3 ) ); // the outer frame's
          EXPECT_EQ( 0x8000, StackWord( 4 ) ); // the old BP
      } },
    { "SmswReadsTheResetMachineStatusWord",
      { 0x0F, 0x01, 0xE0 },
      [] {},
      1,
      [] {
          EXPECT_EQ( 0xFFF0, cpu.ax );
          EXPECT_EQ( 0x0103, cpu.ip );
      } },
    { "LmswSetsTaskSwitchedAndCltsClearsIt",
      { 0x0F, 0x01, 0xF0, 0x0F, 0x01, 0xE1, 0x0F, 0x06, 0x0F, 0x01, 0xE2 },
      [] { cpu.ax = 0x0008; },
      4,
      [] {
          EXPECT_EQ( 0xFFF8, cpu.cx );
          EXPECT_EQ( 0xFFF0, cpu.dx );
      } },
    { "SgdtStoresWhatLgdtLoaded",
      { 0x0F, 0x01, 0x16, 0x00, 0x02, 0x0F, 0x01, 0x06, 0x10, 0x02 },
      [] {
          const uint8_t table[] = { 0xFF, 0x03, 0x00, 0x10, 0x02 };
          for ( uint16_t i = 0; i < 5; i++ )
              i8086::setmbyte( cpu.ds, static_cast<uint16_t>( 0x200 + i ), table[ i ] );
      },
      2,
      [] {
          const uint8_t stored[] = { 0xFF, 0x03, 0x00, 0x10, 0x02, 0xFF };
          for ( uint16_t i = 0; i < 6; i++ )
              EXPECT_EQ( stored[ i ], i8086::mbyte( cpu.ds, static_cast<uint16_t>( 0x210 + i ) ) ) << i;
      } },
    // A table register's six bytes or the MSW's two running past offset FFFFh fault (interrupt 13)
    // before anything is stored; SGDT at FFFAh still fits.
    { "SgdtPastTheEndOfTheSegmentFaults",
      { 0x0F, 0x01, 0x06, 0xFB, 0xFF },
      [] {
          VectorToHlt( 13 );
          cpu.set_a20( true );
          cpu.ds = 0xFFFF;
      },
      1,
      [] {
          EXPECT_EQ( HandlerSegment, cpu.cs );
          EXPECT_EQ( 26, cpu.ip );
          EXPECT_EQ( 0x0100, StackWord( 0 ) );
          EXPECT_EQ( 0, i8086::mbyte( 0xFFFF, 0xFFFB ) );
      } },
    { "SidtAtTheLastOffsetThatFitsStores",
      { 0x0F, 0x01, 0x0E, 0xFA, 0xFF },
      [] { VectorToHlt( 13 ); },
      1,
      [] {
          EXPECT_EQ( 0x1000, cpu.cs );
          EXPECT_EQ( 0x03FF, i8086::mword( cpu.ds, 0xFFFA ) );
          EXPECT_EQ( 0xFF, i8086::mbyte( cpu.ds, 0xFFFF ) );
      } },
    { "LidtPastTheEndOfTheSegmentFaults",
      { 0x0F, 0x01, 0x1F },
      [] {
          VectorToHlt( 13 );
          cpu.bx = 0xFFFC;
      },
      1,
      [] {
          EXPECT_EQ( HandlerSegment, cpu.cs );
          EXPECT_EQ( 0x03FF, cpu.idtr_limit );
      } },
    { "SmswToOffsetFFFFFaults",
      { 0x0F, 0x01, 0x26, 0xFF, 0xFF },
      [] { VectorToHlt( 13 ); },
      1,
      [] { EXPECT_EQ( HandlerSegment, cpu.cs ); } },
    // Real mode takes its vectors from where LIDT put the table; one beyond the table's limit
    // raises a double fault (interrupt 8), whose return address is that of the INT.
    { "LidtMovesTheInterruptTable",
      { 0x0F, 0x01, 0x1E, 0x00, 0x02, 0xCD, 0x21 },
      [] {
          const uint8_t table[] = { 0xFF, 0x03, 0x00, 0x00, 0x02 }; // limit 3FFh, base 20000h
          for ( uint16_t i = 0; i < 5; i++ )
              i8086::setmbyte( cpu.ds, static_cast<uint16_t>( 0x200 + i ), table[ i ] );
          i8086::setmword( 0x2000, 0x21 * 4, 0x0042 );
          i8086::setmword( 0x2000, 0x21 * 4 + 2, HandlerSegment );
          VectorToHlt( 0x21 ); // the table at 0 is not used
      },
      2,
      [] {
          EXPECT_EQ( HandlerSegment, cpu.cs );
          EXPECT_EQ( 0x0042, cpu.ip );
          EXPECT_EQ( 0x0107, StackWord( 0 ) );
      } },
    { "AVectorBeyondTheTablesLimitRaisesADoubleFault",
      { 0x0F, 0x01, 0x1E, 0x00, 0x02, 0xCD, 0x21 },
      [] {
          const uint8_t table[] = { 0x27, 0x00, 0x00, 0x00, 0x00 }; // vectors 0 to 9
          for ( uint16_t i = 0; i < 5; i++ )
              i8086::setmbyte( cpu.ds, static_cast<uint16_t>( 0x200 + i ), table[ i ] );
          VectorToHlt( 8 );
          VectorToHlt( 0x21 );
      },
      2,
      [] {
          EXPECT_EQ( HandlerSegment, cpu.cs );
          EXPECT_EQ( 16, cpu.ip );
          EXPECT_EQ( 0x0107, StackWord( 0 ) );
      } },
    { "ProtectedModeInstructionRaisesInvalidOpcode",
      { 0x0F, 0x00, 0xC0 },
      [] { VectorToHlt( 6 ); },
      1,
      [] {
          EXPECT_EQ( HandlerSegment, cpu.cs );
          EXPECT_EQ( 0x0100, StackWord( 0 ) );
      } },
    { "UndefinedOpcodePushesTheAddressOfItsFirstPrefix",
      { 0x2E, 0x3E, 0x63, 0xC0 },
      [] { VectorToHlt( 6 ); },
      1,
      [] {
          EXPECT_EQ( HandlerSegment, cpu.cs );
          EXPECT_EQ( 12, cpu.ip );
          EXPECT_EQ( 0x0100, StackWord( 0 ) );
          EXPECT_EQ( 0x1000, StackWord( 1 ) );
      } },
    { "DivideErrorReturnsToTheFaultingInstruction",
      { 0x26, 0xF6, 0xF3 },
      [] { VectorToHlt( 0 ); },
      1,
      [] {
          EXPECT_EQ( HandlerSegment, cpu.cs );
          EXPECT_EQ( 0x0100, StackWord( 0 ) );
      } },
    { "PushfHoldsBits12To15Clear", { 0x9C }, [] { cpu.set_flags( 0xFFFF ); }, 1, [] { EXPECT_EQ( 0x0FD7, StackWord( 0 ) ); } },
    { "PushSpPushesSpAsItWas", { 0x54 }, [] {}, 1, [] { EXPECT_EQ( 0xFFFE, StackWord( 0 ) ); } },
    { "WithA20OffAddressesWrapAt1MB",
      { 0xA0, 0x10, 0x00 },
      [] {
          cpu.ds = 0xFFFF;
          memory[ 0x000000 ] = 0x11;
          memory[ 0x100000 ] = 0x22;
      },
      1,
      [] { EXPECT_EQ( 0x11, cpu.al() ); } },
    { "WithA20OnAddressesReachAbove1MB",
      { 0xA0, 0x10, 0x00 },
      [] {
          cpu.set_a20( true );
          cpu.ds = 0xFFFF;
          memory[ 0x000000 ] = 0x11;
          memory[ 0x100000 ] = 0x22;
      },
      1,
      [] { EXPECT_EQ( 0x22, cpu.al() ); } },
};

class Model80286 : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        ResetMachine();
        cpu.set_model( CpuModel::I80286 );
    }
    void TearDown() override { ResetMachine(); }
};

TEST_P( Model80286, Executes )
{
    const Case & c = GetParam();
    LoadCode( c.code );
    c.setup();
    Step( c.steps );
    c.expectations();
}

std::string CaseName( const testing::TestParamInfo<Case> & case_info ) { return case_info.param.name; }

INSTANTIATE_TEST_SUITE_P( Cases, Model80286, testing::ValuesIn( Cases ), CaseName );

class Model80286Run : public testing::Test
{
protected:
    void SetUp() override { ResetMachine(); }
    void TearDown() override { ResetMachine(); }
};

// 68h is PUSH imm16 on the 286 and an alias of JS on the 8086: a batch of the execution path
// must run it as the 286 does.
TEST_F( Model80286Run, ABatchRunsTheModelsOwnInstructions )
{
    cpu.set_model( CpuModel::I80286 );
    LoadCode( { 0x68, 0x34, 0x12, 0x6A, 0xFF, Hlt } );
    cpu.emulate( 1000 );
    EXPECT_EQ( 1, g_host.halts );
    EXPECT_EQ( 0x1234, i8086::mword( cpu.ss, 0xFFFC ) );
    EXPECT_EQ( 0xFFFF, i8086::mword( cpu.ss, 0xFFFA ) );
}

TEST_F( Model80286Run, LmswEnteringProtectedModeStopsTheRun )
{
    cpu.set_model( CpuModel::I80286 );
    LoadCode( { 0x0F, 0x01, 0xF0 } );
    cpu.ax = 1;
    try
    {
        Step();
        ADD_FAILURE() << "no fatal stop";
    }
    catch ( const HardExit & e )
    {
        EXPECT_NE( std::string::npos, std::string( e.what() ).find( "protected mode" ) ) << e.what();
    }
}

// With A20 on, code and data reach FFFF:FFFF = 10FFEFh: the trace reads the instruction bytes
// there, and a word there ends one byte beyond (the sanitizers watch the array's end).
TEST_F( Model80286Run, TheTopOfTheMemoryAboveOneMegabyte )
{
    cpu.set_model( CpuModel::I80286 );
    cpu.set_a20( true );
    cpu.cs = cpu.ds = 0xFFFF;
    cpu.ip = 0xFFFE;
    *i8086::flat_address( 0xFFFF, 0xFFFE ) = 0x90; // NOP, then 0Fh 0Bh (UD2: interrupt 6)
    *i8086::flat_address( 0xFFFF, 0xFFFF ) = 0x0F;
    *i8086::flat_address( 0xFFFF, 0x0000 ) = 0x0B;
    i8086::setmword( 0, 6 * 4, 0x0100 ); // interrupt 6 to a HLT
    i8086::setmword( 0, 6 * 4 + 2, 0x1000 );
    *i8086::flat_address( 0x1000, 0x0100 ) = Hlt;
    ASSERT_TRUE( tracer.Enable( "/dev/null" ) );
    cpu.trace_instructions( true );
    cpu.emulate( 1000 );
    cpu.trace_instructions( false );
    tracer.Shutdown();
    EXPECT_EQ( 1, g_host.halts );
    EXPECT_EQ( 0xFFFF, StackWord( 0 ) ); // the fault returns to the 0Fh at FFFF:FFFF
    i8086::setmword( 0xFFFF, 0xFFFF, 0x1234 );
    EXPECT_EQ( 0x1234, i8086::mword( 0xFFFF, 0xFFFF ) );
}

// With the table's limit at 0 an interrupt has no vector, not even the double fault's: the 286
// shuts down, which ends the run.
TEST_F( Model80286Run, AnInterruptWithoutATableShutsTheProcessorDown )
{
    cpu.set_model( CpuModel::I80286 );
    LoadCode( { 0x0F, 0x01, 0x1E, 0x00, 0x02, 0xCC } ); // LIDT [200h]; INT 3
    i8086::setmword( cpu.ds, 0x200, 0 );
    try
    {
        cpu.emulate( 1000 );
        ADD_FAILURE() << "no fatal stop";
    }
    catch ( const HardExit & e )
    {
        EXPECT_NE( std::string::npos, std::string( e.what() ).find( "shut down" ) ) << e.what();
    }
}

// Back on the 8086, 0Fh is POP CS again and FLAGS bits 12-15 read as 1.
TEST_F( Model80286Run, The8086ModelIsAsBefore )
{
    cpu.set_model( CpuModel::I80286 );
    cpu.set_model( CpuModel::I8086 );
    cpu.set_a20( true );        // no such line on an 8086
    LoadCode( { 0x9C, 0x0F } ); // PUSHF, then POP CS takes the flags pushed
    Step();
    EXPECT_EQ( 0xF002, StackWord( 0 ) );
    Step();
    EXPECT_EQ( 0xF002, cpu.cs );
    EXPECT_EQ( 0x0000, i8086::wrapped_linear( 0xFFFF, 0x0010 ) );
}
} // namespace
