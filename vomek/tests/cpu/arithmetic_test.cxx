// Results and flags of the arithmetic group where this system fixes what the 8086 leaves open,
// and the divide-error and decimal-adjust paths.

#include "test_host.hxx"

#include <gtest/gtest.h>

namespace
{
enum : uint16_t
{
    CF = 0x001,
    PF = 0x004,
    AF = 0x010,
    ZF = 0x040,
    SF = 0x080,
    OF = 0x800
};
constexpr uint16_t ArithmeticFlags = CF | PF | AF | ZF | SF | OF;

struct ArithmeticCase
{
    const char * name;
    std::vector<uint8_t> code;
    uint16_t ax, bx, cx, dx, flags_before;
    uint16_t ax_after, dx_after, flags_after; // flags compared over ArithmeticFlags
};

class Arithmetic : public testing::TestWithParam<ArithmeticCase>
{};

TEST_P( Arithmetic, ResultAndFlags )
{
    const ArithmeticCase & c = GetParam();
    ResetMachine();
    LoadCode( c.code );
    cpu.ax = c.ax;
    cpu.bx = c.bx;
    cpu.cx = c.cx;
    cpu.dx = c.dx;
    cpu.set_flags( c.flags_before );
    Step();
    EXPECT_EQ( c.ax_after, cpu.ax );
    EXPECT_EQ( c.dx_after, cpu.dx );
    EXPECT_EQ( c.flags_after & ArithmeticFlags, cpu.get_flags() & ArithmeticFlags );
}

const ArithmeticCase arithmetic_cases[] = {
    { "AddAl1To7F", { 0x04, 0x01 }, 0x007F, 0, 0, 0, 0, 0x0080, 0, OF | SF | AF },
    { "SubAl1From0", { 0x2C, 0x01 }, 0x0000, 0, 0, 0, 0, 0x00FF, 0, CF | AF | SF | PF },
    { "CmpEqualSetsZfKeepsAx", { 0x39, 0xD8 }, 0x1234, 0x1234, 0, 0, 0, 0x1234, 0, ZF | PF },
    { "XorKeepsAf", { 0x31, 0xC0 }, 0x1234, 0, 0, 0, AF | CF | OF, 0x0000, 0, AF | ZF | PF },
    { "IncFFFFKeepsCarry", { 0x40 }, 0xFFFF, 0, 0, 0, CF, 0x0000, 0, CF | ZF | PF | AF },
    { "ShlAlByNineGivesZeroAndClearsCf", { 0xD2, 0xE0 }, 0x00FF, 0, 9, 0, CF, 0x0000, 0, ZF | PF },
    { "ShlAxBySeventeenKeepsCf", { 0xD3, 0xE0 }, 0xFFFF, 0, 17, 0, CF, 0x0000, 0, CF | ZF | PF },
    { "ShrAxBySeventeenKeepsCf", { 0xD3, 0xE8 }, 0xFFFF, 0, 17, 0, CF | OF, 0x0000, 0, CF | OF | ZF | PF },
    { "RolAxByZeroClearsOf", { 0xD3, 0xC0 }, 0x8001, 0, 0, 0, OF | CF, 0x8001, 0, CF },
    { "RolAlByZeroKeepsOf", { 0xD2, 0xC0 }, 0x0081, 0, 0, 0, OF, 0x0081, 0, OF },
    { "SetmoAxByZeroClearsOfOnly", { 0xD3, 0xF0 }, 0x1234, 0, 0, 0, OF | CF, 0x1234, 0, CF },
    { "SetmoByteGivesFF", { 0xD0, 0xF0 }, 0x1200, 0, 0, 0, CF | OF | ZF, 0x12FF, 0, PF | SF },
    { "SarAlBy200GivesAllOnes", { 0xD2, 0xF8 }, 0x0080, 0, 200, 0, 0, 0x00FF, 0, CF | PF | SF },
    { "RclThroughCarry", { 0xD0, 0xD0 }, 0x0080, 0, 0, 0, CF, 0x0001, 0, CF | OF },
    { "MulAl80By2", { 0xF6, 0xE3 }, 0x0080, 0x0002, 0, 0, ZF | SF, 0x0100, 0, CF | OF | PF },
    { "ImulSignsAndOverflow", { 0xF6, 0xEB }, 0x00FF, 0x0002, 0, 0, 0, 0xFFFE, 0, SF },
    { "RepIdivNegatesTheQuotient", { 0xF3, 0xF6, 0xFB }, 0x0007, 0x0002, 0, 0, 0, 0x01FD, 0, 0 },
    { "IdivWordTruncatesTowardZero", { 0xF7, 0xFB }, 0xFFF9, 0x0002, 0, 0xFFFF, 0, 0xFFFD, 0xFFFF, 0 },
    { "DaaOf9A", { 0x27 }, 0x009A, 0, 0, 0, 0, 0x0000, 0, CF | AF | ZF | PF },
    { "DasWithAuxCarry", { 0x2F }, 0x0010, 0, 0, 0, AF, 0x000A, 0, AF | PF },
    { "AaaAdjustsAh", { 0x37 }, 0x000B, 0, 0, 0, 0, 0x0101, 0, AF | CF },
    { "AasClearsCarry", { 0x3F }, 0x0205, 0, 0, 0, CF, 0x0205, 0, 0 },
    { "AamBase10", { 0xD4, 0x0A }, 0x003F, 0, 0, 0, 0, 0x0603, 0, PF },
    { "AadBase10", { 0xD5, 0x0A }, 0x0603, 0, 0, 0, 0, 0x003F, 0, PF },
    { "NegOf80", { 0xF6, 0xD8 }, 0x0080, 0, 0, 0, 0, 0x0080, 0, CF | OF | SF },
    { "SalcCopiesCarry", { 0xD6 }, 0x1200, 0, 0, 0, CF, 0x12FF, 0, CF },
    { "CbwAndCwd", { 0x99 }, 0x8000, 0, 0, 0, 0, 0x8000, 0xFFFF, 0 },
};

INSTANTIATE_TEST_SUITE_P( Operations, Arithmetic, testing::ValuesIn( arithmetic_cases ),
                          []( const testing::TestParamInfo<ArithmeticCase> & param ) { return std::string( param.param.name ); } );

struct DivideErrorCase
{
    const char * name;
    std::vector<uint8_t> code;
    uint16_t ax, bx, dx;
};

class DivideError : public testing::TestWithParam<DivideErrorCase>
{};

// Interrupt 0 with the address after the instruction; AX and DX unchanged.
TEST_P( DivideError, RaisesInterruptZeroAfterTheInstruction )
{
    const DivideErrorCase & c = GetParam();
    ResetMachine();
    i8086::setmword( 0, 0, 0x0400 );
    i8086::setmword( 0, 2, 0x0070 );
    LoadCode( c.code );
    cpu.ax = c.ax;
    cpu.bx = c.bx;
    cpu.dx = c.dx;
    Step();
    EXPECT_EQ( 0x0070, cpu.cs );
    EXPECT_EQ( 0x0400, cpu.ip );
    EXPECT_EQ( c.ax, cpu.ax );
    EXPECT_EQ( c.dx, cpu.dx );
    EXPECT_EQ( 0x0100 + c.code.size(), cpu.pop() );
    EXPECT_EQ( 0x1000, cpu.pop() );
}

const DivideErrorCase divide_error_cases[] = {
    { "DivQuotientTooLarge", { 0xF6, 0xF3 }, 0x1000, 0x0010, 0 },
    { "DivByZero", { 0xF7, 0xF3 }, 0x1234, 0x0000, 0x0001 },
    { "IdivMinus128", { 0xF6, 0xFB }, 0xFF80, 0x0001, 0 },
    { "IdivMinus32768", { 0xF7, 0xFB }, 0x8000, 0x0001, 0xFFFF },
    { "RepIdivCountsThePrefix", { 0xF2, 0xF6, 0xFB }, 0x0100, 0x0000, 0 },
    { "AamZero", { 0xD4, 0x00 }, 0x0012, 0, 0 },
};

INSTANTIATE_TEST_SUITE_P( Divides, DivideError, testing::ValuesIn( divide_error_cases ),
                          []( const testing::TestParamInfo<DivideErrorCase> & param ) { return std::string( param.param.name ); } );

TEST( AamZero, SetsZeroAndParityBeforeTheInterrupt )
{
    ResetMachine();
    i8086::setmword( 0, 0, 0x0400 );
    i8086::setmword( 0, 2, 0x0070 );
    LoadCode( { 0xD4, 0x00 } );
    cpu.fSign = true;
    Step();
    EXPECT_TRUE( cpu.fZero );
    EXPECT_TRUE( cpu.fParityEven );
    EXPECT_FALSE( cpu.fSign );
}
} // namespace
