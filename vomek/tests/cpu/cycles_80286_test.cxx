// The 80286's clock counts, one instruction at a time, as its real-mode timing table gives them
// (no wait states; a jump's count without the fetch of its target).

#include "test_host.hxx"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct CycleCase
{
    const char * name;
    std::vector<uint8_t> code; // at 1000:0100, one instruction with its prefixes
    std::function<void()> setup;
    uint64_t cycles;
};

void PrintTo( const CycleCase & c, std::ostream * os ) { *os << c.name; }

auto Nothing = [] {};

const CycleCase CycleCases[] = {
    { "AddRegisterRegister", { 0x01, 0xD8 }, Nothing, 2 },
    { "AddRegisterMemory", { 0x03, 0x07 }, Nothing, 7 },
    { "AddMemoryRegister", { 0x01, 0x07 }, Nothing, 7 },
    { "BaseIndexAndDisplacementCostOneMore", { 0x03, 0x40, 0x04 }, Nothing, 8 },
    { "AddRegisterImmediate", { 0x83, 0xC3, 0x05 }, Nothing, 3 },
    { "AddMemoryImmediate", { 0x83, 0x07, 0x05 }, Nothing, 7 },
    { "MovRegisterRegister", { 0x89, 0xD8 }, Nothing, 2 },
    { "MovRegisterMemory", { 0x8B, 0x07 }, Nothing, 5 },
    { "SegmentOverrideIsFree", { 0x26, 0x8B, 0x07 }, Nothing, 5 },
    { "XchgAxRegister", { 0x93 }, Nothing, 3 },
    { "PushRegister", { 0x50 }, Nothing, 3 },
    { "PopRegister", { 0x58 }, Nothing, 5 },
    { "PushImmediate", { 0x68, 0x34, 0x12 }, Nothing, 3 },
    { "Pusha", { 0x60 }, Nothing, 17 },
    { "Popa", { 0x61 }, Nothing, 19 },
    { "ImulImmediate", { 0x69, 0xC1, 0x03, 0x00 }, Nothing, 21 },
    { "MulByte", { 0xF6, 0xE3 }, Nothing, 13 },
    { "MulWord", { 0xF7, 0xE3 }, Nothing, 21 },
    { "DivByte", { 0xF6, 0xF3 }, [] { cpu.ax = 10, cpu.bx = 3; }, 14 },
    { "IdivWordMemory", { 0xF7, 0x3F }, [] { cpu.ax = 10, cpu.bx = 0x200, i8086::setmword( cpu.ds, 0x200, 3 ); }, 28 },
    { "ShiftByOne", { 0xD1, 0xE0 }, Nothing, 2 },
    { "ShiftMemoryByOne", { 0xD1, 0x27 }, Nothing, 7 },
    { "ShiftByClAddsItsCount", { 0xD3, 0xE0 }, [] { cpu.set_cl( 3 ); }, 8 },
    { "ShiftByImmediateAddsItsCount", { 0xC1, 0xE0, 0x04 }, Nothing, 9 },
    { "IncWordMemory", { 0xFF, 0x07 }, Nothing, 7 },
    { "JumpTaken", { 0x74, 0x00 }, [] { cpu.fZero = true; }, 7 },
    { "JumpNotTaken", { 0x74, 0x00 }, [] { cpu.fZero = false; }, 3 },
    { "LoopTaken", { 0xE2, 0xFE }, [] { cpu.cx = 2; }, 8 },
    { "LoopEnds", { 0xE2, 0xFE }, [] { cpu.cx = 1; }, 4 },
    { "CallNear", { 0xE8, 0x00, 0x00 }, Nothing, 7 },
    { "CallIndirectMemory", { 0xFF, 0x17 }, Nothing, 11 },
    { "Ret", { 0xC3 }, Nothing, 11 },
    { "Enter", { 0xC8, 0x08, 0x00, 0x00 }, Nothing, 11 },
    { "Leave", { 0xC9 }, Nothing, 5 },
    { "RepMovsb", { 0xF3, 0xA4 }, [] { cpu.cx = 3; }, 5 + 4 * 3 },
    { "RepStosw", { 0xF3, 0xAB }, [] { cpu.cx = 3; }, 4 + 3 * 3 },
    { "RepInsb", { 0xF3, 0x6C }, [] { cpu.cx = 3; }, 5 + 4 * 3 },
    { "Movsb", { 0xA4 }, Nothing, 5 },
    { "Cmpsb", { 0xA6 }, Nothing, 8 },
    { "Scasb", { 0xAE }, Nothing, 7 },
    { "Lodsw", { 0xAD }, Nothing, 5 },
    { "Stosb", { 0xAA }, Nothing, 3 },
    { "Insb", { 0x6C }, Nothing, 5 },
    { "Outsw", { 0x6F }, Nothing, 5 },
    { "RepeCmpsbOverEqualBytes", { 0xF3, 0xA6 }, [] { cpu.cx = 3; }, 5 + 9 * 3 },
    { "RepneScaswOverOtherWords", { 0xF2, 0xAF }, [] { cpu.cx = 3, cpu.ax = 1; }, 5 + 8 * 3 },
    { "RepLodsb", { 0xF3, 0xAC }, [] { cpu.cx = 3; }, 5 + 4 * 3 },
    { "RepOutsb", { 0xF3, 0x6E }, [] { cpu.cx = 3; }, 5 + 4 * 3 },
    { "InFromDx", { 0xEC }, Nothing, 5 },
    { "Smsw", { 0x0F, 0x01, 0xE0 }, Nothing, 2 },
    { "Nop", { 0x90 }, Nothing, 3 },
};

class Cycles80286 : public testing::TestWithParam<CycleCase>
{
protected:
    void SetUp() override
    {
        ResetMachine();
        cpu.set_model( CpuModel::I80286 );
    }
    void TearDown() override { ResetMachine(); }
};
} // namespace

TEST_P( Cycles80286, AsTheTimingTableGivesThem )
{
    const CycleCase & c = GetParam();
    LoadCode( c.code );
    c.setup();
    EXPECT_EQ( c.cycles, cpu.emulate( 1 ) ); // a budget of 1 runs one instruction
}

INSTANTIATE_TEST_SUITE_P( Cases, Cycles80286, testing::ValuesIn( CycleCases ),
                          []( const testing::TestParamInfo<CycleCase> & case_info ) {
                              return std::string( case_info.param.name );
                          } );
