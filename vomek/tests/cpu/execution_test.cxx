// The execution loop: batches, prefixes, string repetition, decoding quirks, interrupts,
// single-stepping, the host trap and the orderly fatal stops.

#include "test_host.hxx"

#include <gtest/gtest.h>

#include <functional>

namespace
{
class Execution : public testing::Test
{
protected:
    void SetUp() override { ResetMachine(); }
};

// Sets vector n to segment:offset.
void SetVector( uint8_t n, uint16_t segment, uint16_t offset )
{
    i8086::setmword( 0, static_cast<uint16_t>( n * 4 ), offset );
    i8086::setmword( 0, static_cast<uint16_t>( n * 4 + 2 ), segment );
}

std::string FatalMessageOf( const std::function<void()> & run )
{
    try
    {
        run();
    }
    catch ( const HardExit & e )
    {
        return e.what();
    }
    return "no fatal stop";
}
} // namespace

TEST_F( Execution, EmulateZeroExecutesNothing )
{
    LoadCode( { 0x40 } );
    EXPECT_EQ( 0u, cpu.emulate( 0 ) );
    EXPECT_EQ( 0, cpu.ax );
    EXPECT_EQ( 0x0100, cpu.ip );
}

TEST_F( Execution, BatchEndsOnTheFirstBoundaryAtOrAfterTheBudget )
{
    LoadCode( { 0x40, 0x40, 0x40, 0x40 } ); // inc ax: 3 cycles each
    EXPECT_EQ( 6u, cpu.emulate( 5 ) );
    EXPECT_EQ( 2, cpu.ax );
}

TEST_F( Execution, PrefixAndItsInstructionAreOneStepEvenOverBudget )
{
    LoadCode( { 0xF3, 0xAA, 0x40 } ); // rep stosb; inc ax
    cpu.cx = 3;
    cpu.es = 0x3000;
    cpu.set_al( 0x55 );
    cpu.emulate( 1 );
    EXPECT_EQ( 0, cpu.cx );
    EXPECT_EQ( 0x0102, cpu.ip );
    EXPECT_EQ( 0x55, memory[ Linear( 0x3000, 2 ) ] );
    EXPECT_EQ( 0u + 9 + 11 + 3 * 10, cpu.cycles ); // F3h, AAh, three elements
}

TEST_F( Execution, RepWithCxZeroDoesNothing )
{
    LoadCode( { 0xF3, 0xA4 } );
    cpu.si = 0x10;
    cpu.di = 0x20;
    Step();
    EXPECT_EQ( 0x10, cpu.si );
    EXPECT_EQ( 0x20, cpu.di );
    EXPECT_EQ( 0, cpu.cx );
    EXPECT_EQ( 0x0102, cpu.ip );
}

TEST_F( Execution, RepeCmpsbStopsAtTheFirstDifference )
{
    LoadCode( { 0xF3, 0xA6 } );
    const char a[] = "abcdef", b[] = "abcxef";
    std::copy( a, a + 6, i8086::flat_address( 0x3000, 0 ) );
    std::copy( b, b + 6, i8086::flat_address( 0x4000, 0 ) );
    cpu.ds = 0x3000;
    cpu.es = 0x4000;
    cpu.cx = 6;
    Step();
    EXPECT_EQ( 2, cpu.cx ); // four bytes compared
    EXPECT_EQ( 4, cpu.si );
    EXPECT_FALSE( cpu.fZero );
}

TEST_F( Execution, RepneScasbStopsAtTheFirstMatch )
{
    LoadCode( { 0xF2, 0xAE } );
    const char text[] = "hello";
    std::copy( text, text + 5, i8086::flat_address( 0x4000, 0 ) );
    cpu.es = 0x4000;
    cpu.cx = 5;
    cpu.set_al( 'l' );
    Step();
    EXPECT_EQ( 3, cpu.di );
    EXPECT_EQ( 2, cpu.cx );
    EXPECT_TRUE( cpu.fZero );
}

// Long repetitions compare several elements at a time; the stop must still be the first one.
TEST_F( Execution, LongRepeCmpsbStopsAtTheFirstDifferenceOfMany )
{
    LoadCode( { 0xF3, 0xA6 } );
    for ( uint16_t i = 0; i < 100; i++ )
        i8086::setmbyte( 0x3000, i, static_cast<uint8_t>( i ) ), i8086::setmbyte( 0x4000, i, static_cast<uint8_t>( i ) );
    i8086::setmbyte( 0x4000, 37, 0xFF );
    i8086::setmbyte( 0x4000, 39, 0xFF );
    cpu.ds = 0x3000;
    cpu.es = 0x4000;
    cpu.cx = 100;
    Step();
    EXPECT_EQ( 38, cpu.si );
    EXPECT_EQ( 62, cpu.cx );
    EXPECT_FALSE( cpu.fZero );
    EXPECT_TRUE( cpu.fCarry ); // 37 - FFh borrows
}

TEST_F( Execution, LongRepneScaswFindsTheFirstWholeWordMatch )
{
    LoadCode( { 0xF2, 0xAF } );
    // Words that match AX = 0100h in one byte only come first; 0101h less one is a near miss.
    for ( uint16_t i = 0; i < 40; i++ )
        i8086::setmword( 0x4000, static_cast<uint16_t>( 2 * i ), 0 == i % 2 ? 0x0101 : 0x0000 );
    i8086::setmword( 0x4000, 2 * 29, 0x0100 );
    cpu.es = 0x4000;
    cpu.cx = 40;
    cpu.ax = 0x0100;
    Step();
    EXPECT_EQ( 60, cpu.di );
    EXPECT_EQ( 10, cpu.cx );
    EXPECT_TRUE( cpu.fZero );
}

TEST_F( Execution, LongRepeScasbRunsToTheEndWithoutAStop )
{
    LoadCode( { 0xF3, 0xAE } );
    for ( uint16_t i = 0; i < 77; i++ )
        i8086::setmbyte( 0x4000, i, 0x5A );
    cpu.es = 0x4000;
    cpu.cx = 77;
    cpu.set_al( 0x5A );
    Step();
    EXPECT_EQ( 77, cpu.di );
    EXPECT_EQ( 0, cpu.cx );
    EXPECT_TRUE( cpu.fZero );
}

TEST_F( Execution, MovswMovesEachByteWithItsOwnOffsetWrap )
{
    LoadCode( { 0xA5 } );
    cpu.ds = 0x3000;
    cpu.es = 0x4000;
    cpu.si = 0xFFFF;
    cpu.di = 0xFFFF;
    memory[ Linear( 0x3000, 0xFFFF ) ] = 0x11;
    memory[ Linear( 0x3000, 0 ) ] = 0x22;
    Step();
    EXPECT_EQ( 0x11, memory[ Linear( 0x4000, 0xFFFF ) ] );
    EXPECT_EQ( 0x22, memory[ Linear( 0x4000, 0 ) ] );
    EXPECT_EQ( 1, cpu.si );
    EXPECT_EQ( 1, cpu.di );
}

TEST_F( Execution, RepMovswDownwardWithOverride )
{
    LoadCode( { 0xFD, 0x26, 0xF3, 0xA5 } ); // std; es: rep movsw
    cpu.es = 0x4000;
    cpu.si = 0x0004;
    cpu.di = 0x0104;
    cpu.cx = 3;
    for ( int i = 0; i < 6; i++ )
        memory[ Linear( 0x4000, static_cast<uint16_t>( i ) ) ] = static_cast<uint8_t>( 0xA0 + i );
    Step( 2 );
    for ( int i = 0; i < 6; i++ )
        EXPECT_EQ( 0xA0 + i, memory[ Linear( 0x4000, static_cast<uint16_t>( 0x100 + i ) ) ] );
    EXPECT_EQ( 0xFFFE, cpu.si );
    EXPECT_EQ( 0x00FE, cpu.di );
}

TEST_F( Execution, RepMovsbOntoItsOwnNextByteReplicatesAPattern )
{
    LoadCode( { 0xF3, 0xA4 } );
    cpu.ds = cpu.es = 0x3000;
    cpu.si = 0;
    cpu.di = 1;
    cpu.cx = 7;
    memory[ Linear( 0x3000, 0 ) ] = 0x5A;
    Step();
    for ( uint16_t i = 0; i < 8; i++ )
        EXPECT_EQ( 0x5A, memory[ Linear( 0x3000, i ) ] );
}

TEST_F( Execution, KeyRequestDuringA64KBCopyWaitsForTheCopy )
{
    LoadCode( { 0xF3, 0xA5, 0x40 } );
    cpu.ds = 0x3000;
    cpu.es = 0x5000;
    cpu.cx = 0x8000;
    memory[ Linear( 0x3000, 0xFFFF ) ] = 0x77;
    g_host.on_syscall = nullptr;
    cpu.emulate( 1 ); // the prefix step runs the whole copy
    cpu.exit_emulate_early();
    EXPECT_EQ( 0, cpu.cx );
    EXPECT_EQ( 0x77, memory[ Linear( 0x5000, 0xFFFF ) ] );
    EXPECT_EQ( 0u, cpu.emulate( 1000 ) ); // the request ends the next batch at once
    EXPECT_EQ( 0, cpu.ax );
}

TEST_F( Execution, ExitEarlyWaitsUntilNoPrefixIsPending )
{
    LoadCode( { 0x2E, 0x8A, 0x07, 0x40 } ); // cs: mov al, [bx]; inc ax
    memory[ Linear( 0x1000, 0 ) ] = 0x33;
    // The request arrives while the prefix is pending, as the peek thread may send it.
    g_host.on_syscall = nullptr;
    cpu.emulate( 1 );
    EXPECT_EQ( 0x33, cpu.al() );
    cpu.exit_emulate_early();
    cpu.emulate( 100 );
    EXPECT_EQ( 0x33, cpu.al() );
}

struct AliasCase
{
    const char * name;
    std::vector<uint8_t> code;
    std::function<void()> setup;
    std::function<void()> check;
};

class Quirk : public testing::TestWithParam<AliasCase>
{};

TEST_P( Quirk, BehavesAsDefined )
{
    ResetMachine();
    LoadCode( GetParam().code );
    GetParam().setup();
    Step();
    GetParam().check();
}

const AliasCase quirk_cases[] = {
    { "Opcode64JumpsLike74", { 0x64, 0x10 }, [] { cpu.fZero = true; }, [] { EXPECT_EQ( 0x0112, cpu.ip ); } },
    { "Opcode6FFallsThroughLike7F", { 0x6F, 0x10 }, [] { cpu.fZero = true; }, [] { EXPECT_EQ( 0x0102, cpu.ip ); } },
    { "C1ReturnsLikeC3",
      { 0xC1 },
      [] { cpu.push( 0x1234 ); },
      [] {
          EXPECT_EQ( 0x1234, cpu.ip );
          EXPECT_EQ( 0xFFFE, cpu.sp );
      } },
    { "C0ReturnsAndReleases",
      { 0xC0, 0x04, 0x00 },
      [] { cpu.push( 0x1234 ); },
      [] {
          EXPECT_EQ( 0x1234, cpu.ip );
          EXPECT_EQ( 0x0002, cpu.sp );
      } },
    { "C8ReturnsFarLikeCA",
      { 0xC8, 0x02, 0x00 },
      [] {
          cpu.push( 0x2222 );
          cpu.push( 0x0010 );
      },
      [] {
          EXPECT_EQ( 0x2222, cpu.cs );
          EXPECT_EQ( 0x0010, cpu.ip );
          EXPECT_EQ( 0x0000, cpu.sp );
      } },
    { "C9ReturnsFarLikeCB",
      { 0xC9 },
      [] {
          cpu.push( 0x2222 );
          cpu.push( 0x0010 );
      },
      [] {
          EXPECT_EQ( 0x2222, cpu.cs );
          EXPECT_EQ( 0x0010, cpu.ip );
      } },
    { "PopCsLoadsCs",
      { 0x0F },
      [] { cpu.push( 0x3456 ); },
      [] {
          EXPECT_EQ( 0x3456, cpu.cs );
          EXPECT_EQ( 0x0101, cpu.ip );
      } },
    { "PushSpPushesTheDecrementedValue", { 0x54 }, [] {}, [] { EXPECT_EQ( 0xFFFC, i8086::mword( cpu.ss, cpu.sp ) ); } },
    { "PopSpLoadsThePoppedWord", { 0x5C }, [] { cpu.push( 0x1234 ); }, [] { EXPECT_EQ( 0x1234, cpu.sp ); } },
    { "PopRmFormsTheAddressWithTheNewSp",
      { 0x8F, 0x04 }, // pop [si]
      [] {
          cpu.push( 0xBEEF );
          cpu.ds = 0x3000;
          cpu.si = 0x10;
      },
      [] { EXPECT_EQ( 0xBEEF, i8086::mword( 0x3000, 0x10 ) ); } },
    { "LockDoesNotCarryOver",
      { 0xF0 },
      [] {},
      [] {
          EXPECT_EQ( 0x0101, cpu.ip );
          EXPECT_EQ( 0xFF, cpu.prefix_repeat_opcode );
      } },
    { "EscDecodesItsOperandOnly",
      { 0xDD, 0x87, 0x34, 0x12 },
      [] {},
      [] {
          EXPECT_EQ( 0x0104, cpu.ip );
          EXPECT_EQ( 0, cpu.ax );
      } },
    { "OutDxIsIgnored", { 0xEE }, [] { cpu.dx = 0x3F8; }, [] { EXPECT_TRUE( g_host.port_writes.empty() ); } },
    { "OutImmediateReachesTheHost",
      { 0xE6, 0x60 },
      [] { cpu.set_al( 0x20 ); },
      [] {
          ASSERT_EQ( 1u, g_host.port_writes.size() );
          EXPECT_EQ( 0x60, g_host.port_writes[ 0 ].first );
          EXPECT_EQ( 0x20, g_host.port_writes[ 0 ].second );
      } },
    { "InDxAsksTheHost",
      { 0xEC },
      [] { cpu.dx = 0x3DA; },
      [] {
          EXPECT_EQ( 0xFF, cpu.al() );
          EXPECT_EQ( std::vector<uint16_t> { 0x3DA }, g_host.port_reads );
      } },
    { "IntoWithoutOverflowFallsThrough", { 0xCE }, [] {}, [] { EXPECT_EQ( 0x0101, cpu.ip ); } },
    { "IntoWithOverflowRaisesFour",
      { 0xCE },
      [] {
          SetVector( 4, 0x0070, 0x0004 );
          cpu.fOverflow = true;
      },
      [] {
          EXPECT_EQ( 0x0070, cpu.cs );
          EXPECT_EQ( 0x0101, i8086::mword( cpu.ss, cpu.sp ) );
      } },
    { "Int3SkipsTheTrapOfTheNextInstruction",
      { 0xCC },
      [] { SetVector( 3, 0x0070, 0x0008 ); },
      [] {
          EXPECT_EQ( 0x0008, cpu.ip );
          EXPECT_TRUE( cpu.fIgnoreTrap );
          EXPECT_EQ( 0x0101, i8086::mword( cpu.ss, cpu.sp ) );
      } },
    { "XlatWrapsItsOffset",
      { 0xD7 },
      [] {
          cpu.ds = 0x3000;
          cpu.bx = 0xFFFF;
          cpu.set_al( 2 );
          memory[ Linear( 0x3000, 1 ) ] = 0x99;
      },
      [] { EXPECT_EQ( 0x99, cpu.al() ); } },
    { "LoopneStopsOnZero",
      { 0xE0, 0xFE },
      [] {
          cpu.cx = 5;
          cpu.fZero = true;
      },
      [] {
          EXPECT_EQ( 4, cpu.cx );
          EXPECT_EQ( 0x0102, cpu.ip );
      } },
    { "JcxzJumpsOnZero", { 0xE3, 0x10 }, [] {}, [] { EXPECT_EQ( 0x0112, cpu.ip ); } },
    { "CallFarThroughMemory",
      { 0xFF, 0x1F }, // call far [bx]
      [] {
          cpu.ds = 0x3000;
          cpu.bx = 0x20;
          i8086::setmword( 0x3000, 0x20, 0x0040 );
          i8086::setmword( 0x3000, 0x22, 0x5000 );
      },
      [] {
          EXPECT_EQ( 0x5000, cpu.cs );
          EXPECT_EQ( 0x0040, cpu.ip );
          EXPECT_EQ( 0x0102, cpu.pop() );
          EXPECT_EQ( 0x1000, cpu.pop() );
      } },
    { "MovRmImmIgnoresReg", { 0xC6, 0x38, 0x42 }, [] { cpu.ds = 0x3000; }, [] { EXPECT_EQ( 0x42, i8086::mbyte( 0x3000, 0 ) ); } },
};

INSTANTIATE_TEST_SUITE_P( Decoding, Quirk, testing::ValuesIn( quirk_cases ),
                          []( const testing::TestParamInfo<AliasCase> & param ) { return std::string( param.param.name ); } );

// A change of CS is followed within the same batch: the next instruction comes from the new
// code segment.
struct CsChangeCase
{
    const char * name;
    std::vector<uint8_t> code;
    uint16_t next_ip;
    std::function<void()> setup;
};

class CsChange : public testing::TestWithParam<CsChangeCase>
{};

TEST_P( CsChange, NextInstructionComesFromTheNewSegment )
{
    ResetMachine();
    LoadCode( GetParam().code );
    GetParam().setup();
    uint16_t next_ip = GetParam().next_ip;
    memory[ Linear( 0x1000, next_ip ) ] = 0x43;                              // inc bx: the old segment
    memory[ Linear( 0x2000, next_ip ) ] = 0x41;                              // inc cx: the new one
    memory[ Linear( 0x2000, static_cast<uint16_t>( next_ip + 1 ) ) ] = 0xF4; // hlt
    cpu.emulate( 1000 );
    EXPECT_EQ( 0x2000, cpu.cs );
    EXPECT_EQ( 1, cpu.cx );
    EXPECT_EQ( 0, cpu.bx );
    EXPECT_EQ( next_ip + 1, cpu.ip );
}

const CsChangeCase cs_change_cases[] = {
    { "PopCs", { 0x0F }, 0x0101, [] { cpu.push( 0x2000 ); } },
    { "MovCsFromAx", { 0x8E, 0xC8 }, 0x0102, [] { cpu.ax = 0x2000; } },
    { "MovCsThroughTheAliasOfReg5", { 0x8E, 0xE8 }, 0x0102, [] { cpu.ax = 0x2000; } }, // /5 names CS again
    { "JmpFar", { 0xEA, 0x40, 0x00, 0x00, 0x20 }, 0x0040, [] {} },
    { "RetFar",
      { 0xCB },
      0x0040,
      [] {
          cpu.push( 0x2000 );
          cpu.push( 0x0040 );
      } },
    { "IntThroughItsVector", { 0xCD, 0x40 }, 0x0040, [] { SetVector( 0x40, 0x2000, 0x0040 ); } },
};

INSTANTIATE_TEST_SUITE_P( Execution, CsChange, testing::ValuesIn( cs_change_cases ),
                          []( const testing::TestParamInfo<CsChangeCase> & param ) { return std::string( param.param.name ); } );

TEST_F( Execution, IretWithTrapRunsOneInstructionThenEntersVectorOne )
{
    SetVector( 1, 0x0070, 0x0100 );
    // iret to 1000:0200, where two inc ax follow.
    LoadCode( { 0xCF } );
    memory[ Linear( 0x1000, 0x0200 ) ] = 0x40;
    memory[ Linear( 0x1000, 0x0201 ) ] = 0x40;
    memory[ Linear( 0x0070, 0x0100 ) ] = 0x90;
    cpu.push( 0xF102 ); // TF set
    cpu.push( 0x1000 );
    cpu.push( 0x0200 );
    Step(); // iret
    EXPECT_TRUE( cpu.fTrap );
    Step(); // first inc runs untrapped
    EXPECT_EQ( 1, cpu.ax );
    EXPECT_EQ( 0x0201, cpu.ip );
    Step(); // the trap enters vector 1 before the second inc, then its nop runs
    EXPECT_EQ( 1, cpu.ax );
    EXPECT_EQ( 0x0070, cpu.cs );
    EXPECT_EQ( 0x0101, cpu.ip );
    EXPECT_FALSE( cpu.fTrap );
    EXPECT_EQ( 0u, g_State.load() & stateTrapSet );
    EXPECT_EQ( 0x0201, i8086::mword( cpu.ss, cpu.sp ) );
}

TEST_F( Execution, TrapHandlerRunsFromItsOwnSegmentWithinOneBatch )
{
    SetVector( 1, 0x0070, 0x0100 );
    LoadCode( { 0xCF } ); // iret to 1000:0200: inc ax, inc ax
    memory[ Linear( 0x1000, 0x0200 ) ] = 0x40;
    memory[ Linear( 0x1000, 0x0201 ) ] = 0x40;
    memory[ Linear( 0x0070, 0x0100 ) ] = 0x42; // the handler: inc dx, hlt
    memory[ Linear( 0x0070, 0x0101 ) ] = 0xF4;
    cpu.push( 0xF102 ); // TF set
    cpu.push( 0x1000 );
    cpu.push( 0x0200 );
    cpu.emulate( 1000 );
    EXPECT_EQ( 1, cpu.ax );
    EXPECT_EQ( 1, cpu.dx );
    EXPECT_EQ( 0x0070, cpu.cs );
    EXPECT_EQ( 0x0101, cpu.ip );
}

TEST_F( Execution, PopfWithTrapDoesNotArmSingleStepping )
{
    LoadCode( { 0x9D, 0x40, 0x40 } );
    cpu.push( 0xF102 );
    Step( 3 );
    EXPECT_EQ( 2, cpu.ax );
    EXPECT_EQ( 0x1000, cpu.cs );
}

TEST_F( Execution, HaltEndsTheBatchAtTheHlt )
{
    LoadCode( { 0x40, 0xF4, 0x40 } );
    cpu.emulate( 1000 );
    EXPECT_EQ( 1, g_host.halts );
    EXPECT_EQ( 0x0101, cpu.ip );
    EXPECT_EQ( 1, cpu.ax );
}

TEST_F( Execution, HostTrapBelow4KCallsTheServiceAndSkipsItsNumber )
{
    cpu.fSyscallEnabled = true;
    cpu.cs = 0x00C0;
    cpu.ip = 0x0000;
    LoadCode( { 0xCD, 0x69, 0x21 } );
    g_host.on_syscall = []( uint8_t ) { cpu.set_carry( true ); };
    Step();
    EXPECT_EQ( std::vector<uint8_t> { 0x21 }, g_host.syscalls );
    EXPECT_EQ( 0x0003, cpu.ip );
    EXPECT_EQ( 0xFFFE, cpu.sp ); // no interrupt frame
    EXPECT_TRUE( cpu.fCarry );
}

TEST_F( Execution, HostTrapContinuesWhereTheServiceRedirected )
{
    cpu.fSyscallEnabled = true;
    cpu.cs = 0x00C0;
    cpu.ip = 0x0000;
    LoadCode( { 0xCD, 0x69, 0x21 } );
    g_host.on_syscall = []( uint8_t ) {
        cpu.cs = 0x0060;
        cpu.ip = 0x0010;
    };
    Step();
    EXPECT_EQ( 0x0060, cpu.cs );
    EXPECT_EQ( 0x0010, cpu.ip );
}

TEST_F( Execution, Int69AboveThe4KOrDisabledIsAnOrdinaryInterrupt )
{
    SetVector( 0x69, 0x0070, 0x0020 );
    cpu.fSyscallEnabled = true;
    LoadCode( { 0xCD, 0x69, 0x21 } ); // at 1000:0100, above 4 KB
    Step();
    EXPECT_TRUE( g_host.syscalls.empty() );
    EXPECT_EQ( 0x0070, cpu.cs );
    EXPECT_EQ( 0x0102, i8086::mword( cpu.ss, cpu.sp ) );

    ResetMachine();
    SetVector( 0x69, 0x0070, 0x0020 );
    cpu.cs = 0x00C0;
    cpu.ip = 0;
    LoadCode( { 0xCD, 0x69, 0x21 } );
    Step();
    EXPECT_TRUE( g_host.syscalls.empty() );
    EXPECT_EQ( 0x0070, cpu.cs );
}

TEST_F( Execution, UndefinedF1StopsWithTheUnhandledMessage )
{
    LoadCode( { 0xF1, 0x22, 0x33 } );
    EXPECT_EQ( "unhandled 8086 instruction f1 22 33, _mod 00, _reg 04, _rm 02, isword 1, toreg 0, seg ff\n",
               FatalMessageOf( [] { Step(); } ) );
}

TEST_F( Execution, RegisterFormsWithoutMeaningStopTheRun )
{
    for ( std::vector<uint8_t> code :
          { std::vector<uint8_t> { 0x8D, 0xC0 }, { 0xC4, 0xC0 }, { 0xC5, 0xC0 }, { 0xFF, 0xD8 }, { 0xFF, 0xE8 } } )
    {
        ResetMachine();
        LoadCode( code );
        EXPECT_EQ( 0u, FatalMessageOf( [] { Step(); } ).find( "unhandled 8086 instruction" ) ) << int( code[ 0 ] );
    }
}

TEST_F( Execution, ReachingAddressZeroStopsBeforeExecuting )
{
    LoadCode( { 0xEA, 0x00, 0x00, 0x00, 0x00 } ); // jmp far 0000:0000
    memory[ 0 ] = 0x40;
    Step();
    EXPECT_EQ( "fatal error: execution reached 0:0\n", FatalMessageOf( [] { Step(); } ) );
    EXPECT_EQ( 0, cpu.ax );
}

TEST_F( Execution, OpcodeUsageCountsPrefixesAndReportsDistinctOpcodes )
{
    cpu.settle_opcode_counts();
    std::fill( opcode_usage, opcode_usage + 256, 0 );
    LoadCode( { 0x2E, 0x40, 0x40 } );
    Step( 2 );
    cpu.settle_opcode_counts();
    EXPECT_EQ( 1u, opcode_usage[ 0x2E ] );
    EXPECT_EQ( 2u, opcode_usage[ 0x40 ] );
    EXPECT_EQ( 2u, cpu.trace_opcode_usage() );
}
