#include "bios/a20_gate.hxx"

#include "cpu/i8086.hxx"
#include "host/moxtrace.hxx"

namespace
{
constexpr uint16_t PortKeyboardData = 0x60;
constexpr uint16_t PortKeyboardCommand = 0x64;
constexpr uint16_t PortSystemControlA = 0x92;
constexpr uint8_t A20Bit = 0x02;

constexpr uint8_t CommandReadOutputPort = 0xD0;
constexpr uint8_t CommandWriteOutputPort = 0xD1;
// Some 8042s switch the gate with a command of its own.
constexpr uint8_t CommandA20Off = 0xDD;
constexpr uint8_t CommandA20On = 0xDF;
constexpr uint8_t StatusOutputFull = 0x01;

// The 8042 command whose data byte comes next on port 60h (read or written), or 0.
uint8_t pending_command = 0;
// The bits of the 8042 output port and of port 92h other than A20 (bit 0 of the output port
// is the reset line, which stays high; bit 0 of port 92h resets and reads back 0).
uint8_t output_port_rest = 0xDD;
uint8_t control_a_rest = 0x00;

uint8_t WithA20( uint8_t rest ) { return static_cast<uint8_t>( ( rest & ~A20Bit ) | ( cpu.a20() ? A20Bit : 0 ) ); }

void SetA20( bool on )
{
    tracer.Trace( "  A20 %s\n", on ? "on" : "off" );
    cpu.set_a20( on );
}
} // namespace

bool A20GateIn( uint16_t port, uint8_t & value )
{
    if ( CpuModel::I80286 != cpu.model )
        return false;
    if ( PortSystemControlA == port )
        value = WithA20( control_a_rest );
    else if ( PortKeyboardCommand == port && CommandReadOutputPort == pending_command )
        value = StatusOutputFull;
    else if ( PortKeyboardData == port && CommandReadOutputPort == pending_command )
    {
        value = WithA20( output_port_rest );
        pending_command = 0;
    }
    else
        return false;
    return true;
}

bool A20GateOut( uint16_t port, uint8_t value )
{
    if ( CpuModel::I80286 != cpu.model )
        return false;
    if ( PortSystemControlA == port )
    {
        control_a_rest = static_cast<uint8_t>( value & ~( A20Bit | 1 ) );
        SetA20( 0 != ( value & A20Bit ) );
    }
    else if ( PortKeyboardCommand == port )
    {
        // Any command ends one that still waits for its data byte.
        pending_command = ( CommandReadOutputPort == value || CommandWriteOutputPort == value ) ? value : 0;
        if ( CommandA20Off == value || CommandA20On == value )
            SetA20( CommandA20On == value );
        else if ( 0 == pending_command )
            return false;
    }
    else if ( PortKeyboardData == port && CommandWriteOutputPort == pending_command )
    {
        output_port_rest = value;
        pending_command = 0;
        SetA20( 0 != ( value & A20Bit ) );
    }
    else
        return false;
    return true;
}
