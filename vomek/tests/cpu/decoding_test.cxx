// Operand addressing: default segments, overrides, offset and 1 MB wraps, the end-of-segment
// word rule, LES/LDS, and the address cycles.

#include "test_host.hxx"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct DecodingCase
{
    const char * name;
    std::vector<uint8_t> code;
    std::function<void()> setup;
    std::function<void()> check;
};

class Decoding : public testing::TestWithParam<DecodingCase>
{};

TEST_P( Decoding, Case )
{
    ResetMachine();
    LoadCode( GetParam().code );
    GetParam().setup();
    Step();
    GetParam().check();
}

// mov ax, [bp+2] costs base 2 (8Bh) + 10 (BP+disp8) + 11 (memory MOV).
constexpr uint64_t MovBpDisp8Cycles = 2 + 10 + 11;

const DecodingCase decoding_cases[] = {
    { "BpFormsUseTheStackSegment",
      { 0x8B, 0x46, 0x02 },
      [] {
          cpu.ss = 0x3000;
          cpu.ds = 0x4000;
          cpu.bp = 0x10;
          i8086::setmword( 0x3000, 0x12, 0x1111 );
          i8086::setmword( 0x4000, 0x12, 0x2222 );
      },
      [] {
          EXPECT_EQ( 0x1111, cpu.ax );
          EXPECT_EQ( MovBpDisp8Cycles, cpu.cycles );
          EXPECT_EQ( 0x0103, cpu.ip );
      } },
    { "OverrideReplacesTheDefaultAndCostsTwoCycles",
      { 0x26, 0x8B, 0x46, 0x02 },
      [] {
          cpu.ss = 0x3000;
          cpu.es = 0x5000;
          cpu.bp = 0x10;
          i8086::setmword( 0x5000, 0x12, 0x3333 );
      },
      [] {
          EXPECT_EQ( 0x3333, cpu.ax );
          EXPECT_EQ( MovBpDisp8Cycles + 2 + 2, cpu.cycles );
          EXPECT_EQ( 0x0104, cpu.ip );
      } },
    { "DirectAddressBelowTheTop",
      { 0xA1, 0xFE, 0xFF },
      [] {
          cpu.ds = 0xF000;
          memory[ 0xFFFFE ] = 0x78;
          memory[ 0xFFFFF ] = 0x56;
      },
      [] { EXPECT_EQ( 0x5678, cpu.ax ); } },
    { "LinearAddressWrapsAt1MB",
      { 0x8B, 0x06, 0xFE, 0xFF },
      [] {
          cpu.ds = 0xFFFF;
          memory[ 0x0FFEE ] = 0xCD;
          memory[ 0x0FFEF ] = 0xAB;
      },
      [] { EXPECT_EQ( 0xABCD, cpu.ax ); } },
    { "OffsetSumWrapsAt16Bits",
      { 0x8A, 0x00 },
      [] {
          cpu.ds = 0x2000;
          cpu.bx = 0xF000;
          cpu.si = 0x2000;
          memory[ Linear( 0x2000, 0x1000 ) ] = 0x5A;
      },
      [] { EXPECT_EQ( 0x5A, cpu.al() ); } },
    { "ArithmeticWordAtFFFFTakesItsHighByteFromOffsetZero",
      { 0x03, 0x07 },
      [] {
          cpu.ds = 0x2000;
          cpu.bx = 0xFFFF;
          memory[ Linear( 0x2000, 0xFFFF ) ] = 0x01;
          memory[ Linear( 0x2000, 0 ) ] = 0x02;
          memory[ Linear( 0x2000, 0xFFFF ) + 1 ] = 0x03;
      },
      [] { EXPECT_EQ( 0x0201, cpu.ax ); } },
    { "ArithmeticWordStoreAtFFFFWrapsToo",
      { 0x01, 0x07 },
      [] {
          cpu.ds = 0x2000;
          cpu.bx = 0xFFFF;
          cpu.ax = 0x1234;
      },
      [] {
          EXPECT_EQ( 0x34, memory[ Linear( 0x2000, 0xFFFF ) ] );
          EXPECT_EQ( 0x12, memory[ Linear( 0x2000, 0 ) ] );
          EXPECT_EQ( 0, memory[ Linear( 0x2000, 0xFFFF ) + 1 ] );
      } },
    { "MovWordAtFFFFReadsTheNextLinearByte",
      { 0x8B, 0x07 },
      [] {
          cpu.ds = 0x2000;
          cpu.bx = 0xFFFF;
          memory[ Linear( 0x2000, 0xFFFF ) ] = 0x01;
          memory[ Linear( 0x2000, 0 ) ] = 0x02;
          memory[ Linear( 0x2000, 0xFFFF ) + 1 ] = 0x03;
      },
      [] { EXPECT_EQ( 0x0301, cpu.ax ); } },
    { "DirectAddressFFFFNeverWraps",
      { 0x03, 0x06, 0xFF, 0xFF },
      [] {
          cpu.ds = 0x2000;
          memory[ Linear( 0x2000, 0xFFFF ) ] = 0x01;
          memory[ Linear( 0x2000, 0 ) ] = 0x02;
          memory[ Linear( 0x2000, 0xFFFF ) + 1 ] = 0x03;
      },
      [] { EXPECT_EQ( 0x0301, cpu.ax ); } },
    { "LesAtFFFELoadsTheSegmentFromOffsetZero",
      { 0xC4, 0x1F },
      [] {
          cpu.ds = 0x2000;
          cpu.bx = 0xFFFE;
          i8086::setmword( 0x2000, 0xFFFE, 0x1234 );
          i8086::setmword( 0x2000, 0, 0x5678 );
      },
      [] {
          EXPECT_EQ( 0x1234, cpu.bx );
          EXPECT_EQ( 0x5678, cpu.es );
      } },
    { "LdsAtFFFFWrapsBothWords",
      { 0xC5, 0x37 },
      [] {
          cpu.ds = 0x2000;
          cpu.bx = 0xFFFF;
          memory[ Linear( 0x2000, 0xFFFF ) ] = 0x11;
          memory[ Linear( 0x2000, 0 ) ] = 0x22;
          i8086::setmword( 0x2000, 1, 0x3344 );
      },
      [] {
          EXPECT_EQ( 0x2211, cpu.si );
          EXPECT_EQ( 0x3344, cpu.ds );
      } },
    { "LesWhoseSegmentWordStartsAt1MBReadsLinearZero",
      { 0xC4, 0x06, 0x0E, 0x00 },
      [] {
          cpu.ds = 0xFFFF;
          i8086::setmword( 0xFFFF, 0x000E, 0x1234 );
          memory[ 0 ] = 0x78;
          memory[ 1 ] = 0x56;
      },
      [] {
          EXPECT_EQ( 0x1234, cpu.ax );
          EXPECT_EQ( 0x5678, cpu.es );
      } },
    { "NegativeDisp8SubtractsFromTheBase",
      { 0x8A, 0x47, 0x80 },
      [] {
          cpu.ds = 0x2000;
          cpu.bx = 0x0200;
          memory[ Linear( 0x2000, 0x0180 ) ] = 0x77;
      },
      [] { EXPECT_EQ( 0x77, cpu.al() ); } },
    { "LeaStoresTheOffsetWithoutSegment",
      { 0x8D, 0x40, 0x05 },
      [] {
          cpu.bx = 0xFFFE;
          cpu.si = 0x0001;
          cpu.ds = 0x1234;
      },
      [] {
          EXPECT_EQ( 0x0004, cpu.ax );
          EXPECT_EQ( 0x0103, cpu.ip );
      } },
    { "MovToSegmentRegisterUsesOnlyTwoRegBits",
      { 0x8E, 0xE0 }, // mov /4 = es, ax
      [] { cpu.ax = 0x4321; },
      [] { EXPECT_EQ( 0x4321, cpu.es ); } },
    { "LastSegmentOverrideCounts",
      { 0x26, 0x2E, 0x8A, 0x07 },
      [] {
          cpu.es = 0x3000;
          cpu.bx = 0x10;
          memory[ Linear( 0x1000, 0x10 ) ] = 0x42;
          memory[ Linear( 0x3000, 0x10 ) ] = 0x24;
      },
      [] {
          EXPECT_EQ( 0x42, cpu.al() );
          EXPECT_EQ( 0x0104, cpu.ip );
      } },
    { "InstructionFetchWrapsWithinTheCodeSegment",
      { 0xB8 },
      [] {
          cpu.ip = 0xFFFF;
          memory[ Linear( 0x1000, 0xFFFF ) ] = 0xB8;
          memory[ Linear( 0x1000, 0 ) ] = 0x34;
          memory[ Linear( 0x1000, 1 ) ] = 0x12;
      },
      [] {
          EXPECT_EQ( 0x1234, cpu.ax );
          EXPECT_EQ( 0x0002, cpu.ip );
      } },
};

INSTANTIATE_TEST_SUITE_P( Operands, Decoding, testing::ValuesIn( decoding_cases ),
                          []( const testing::TestParamInfo<DecodingCase> & param ) { return std::string( param.param.name ); } );
} // namespace
