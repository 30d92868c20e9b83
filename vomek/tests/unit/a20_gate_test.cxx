// The A20 gate through port 92h and the keyboard controller, as HIMEM-style code drives it.

#include "video_test_support.hxx"

#include "bios/ports_timer.hxx"
#include "cpu/i8086.hxx"

#include <vector>

namespace
{
// One port access of a scripted sequence. For a read, value is what the port must answer, so a
// case can mix setup and checks in one list.
struct PortStep
{
    bool write;
    uint16_t port;
    uint8_t value; // written, or expected from the read
};

constexpr PortStep Out( uint16_t port, uint8_t value ) { return { true, port, value }; }
constexpr PortStep In( uint16_t port, uint8_t value ) { return { false, port, value }; }

struct GateCase
{
    const char * name;
    std::vector<PortStep> steps;
    bool a20_after;
};

// googletest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct when a case fails.
void PrintTo( const GateCase & c, std::ostream * os ) { *os << c.name; }

class A20Gate : public EmulatedPcTest, public ::testing::WithParamInterface<GateCase>
{
protected:
    void SetUp() override
    {
        EmulatedPcTest::SetUp();
        // The gate exists just for this model, so without the switch every case that expects A20
        // on would fail.
        cpu.set_model( CpuModel::I80286 );
    }
    void TearDown() override
    {
        // The cpu object is global and outlives the fixture, so the model goes back to the 8086 or
        // later tests in the same process would run as an 80286.
        cpu.set_model( CpuModel::I8086 );
        EmulatedPcTest::TearDown();
    }
};

class A20GateOn8086 : public EmulatedPcTest
{};
} // namespace

TEST_P( A20Gate, PortsSwitchTheGateAndReadItBack )
{
    const GateCase & c = GetParam();
    EXPECT_FALSE( cpu.a20() ) << "an 80286 starts with A20 off";
    for ( size_t i = 0; i < c.steps.size(); i++ )
    {
        const PortStep & step = c.steps[ i ];
        if ( step.write )
            i8086_invoke_out_byte( step.port, step.value );
        else
            EXPECT_EQ( step.value, i8086_invoke_in_byte( step.port ) ) << "step " << i << ", port " << std::hex << step.port;
    }
    EXPECT_EQ( c.a20_after, cpu.a20() );
    // FFFF:FFFF is FFFF0h + FFFFh = 10FFEFh. With the gate off, bit 20 is dropped and 0FFEFh
    // remains, which shows that the flag really steers address calculation.
    EXPECT_EQ( c.a20_after ? 0x10FFEFu : 0x0FFEFu, i8086::wrapped_linear( 0xFFFF, 0xFFFF ) ) << "the CPU's address wrap";
}

// Bit 1 is the gate on both paths: 02h against 00h on port 92h, DFh against DDh in the output
// port. Writing C3h reads back as C2h because bit 0, the reset bit, is not kept. After command D1h
// the next byte to port 60h goes to the output port, and D0h puts that port's value up for reading
// at 60h, with status bit 0 set until then. Commands DFh and DDh switch the gate without a data
// byte.
INSTANTIATE_TEST_SUITE_P(
    Ports, A20Gate,
    ::testing::Values(
        GateCase { "SystemControlPortStartsOff", { In( 0x92, 0x00 ) }, false },
        GateCase { "SystemControlPortBit1", { Out( 0x92, 0x02 ), In( 0x92, 0x02 ) }, true },
        GateCase { "SystemControlPortOffAgain", { Out( 0x92, 0x02 ), Out( 0x92, 0x00 ), In( 0x92, 0x00 ) }, false },
        GateCase { "SystemControlPortKeepsItsOtherBitsButNotReset", { Out( 0x92, 0xC3 ), In( 0x92, 0xC2 ) }, true },
        GateCase { "OutputPortWrittenAfterD1",
                   { Out( 0x64, 0xD1 ), Out( 0x60, 0xDF ), Out( 0x64, 0xD0 ), In( 0x64, 0x01 ), In( 0x60, 0xDF ) },
                   true },
        GateCase { "OutputPortOffAgain",
                   { Out( 0x64, 0xD1 ), Out( 0x60, 0xDF ), Out( 0x64, 0xD1 ), Out( 0x60, 0xDD ), Out( 0x64, 0xD0 ), In( 0x60, 0xDD ) },
                   false },
        GateCase { "OutputPortReadsTheGateOfPort92", { Out( 0x92, 0x02 ), Out( 0x64, 0xD0 ), In( 0x60, 0xDF ) }, true },
        GateCase { "Port92ReadsTheGateOfTheOutputPort", { Out( 0x64, 0xD1 ), Out( 0x60, 0xDF ), In( 0x92, 0x02 ) }, true },
        GateCase { "AnotherCommandCancelsD1", { Out( 0x64, 0xD1 ), Out( 0x64, 0xAE ), Out( 0x60, 0xDF ) }, false },
        GateCase { "DataWithoutD1IsForTheKeyboard", { Out( 0x60, 0xDF ), In( 0x92, 0x00 ) }, false },
        GateCase { "CommandsDFAndDD", { Out( 0x64, 0xDF ), In( 0x92, 0x02 ), Out( 0x64, 0xDD ), In( 0x92, 0x00 ) }, false },
        GateCase { "StatusIsEmptyWithNothingToRead", { In( 0x64, 0x00 ) }, false } ) );

// An 8086 has no A20 line: the same writes change nothing and the ports read as before.
TEST_F( A20GateOn8086, PortsAreAsOnAPcXt )
{
    // Both ways that open the gate on an 80286 are tried before anything is checked, and D0h is
    // sent too, so a reply left waiting would show up in the status read.
    i8086_invoke_out_byte( 0x92, 0x02 );
    i8086_invoke_out_byte( 0x64, 0xD1 );
    i8086_invoke_out_byte( 0x60, 0xDF );
    i8086_invoke_out_byte( 0x64, 0xD0 );
    EXPECT_FALSE( cpu.a20() );
    EXPECT_EQ( 0x00, i8086_invoke_in_byte( 0x92 ) );
    EXPECT_EQ( 0x00, i8086_invoke_in_byte( 0x64 ) );
    EXPECT_EQ( 0x80, i8086_invoke_in_byte( 0x60 ) ) << "keyboard data, no key";
}
