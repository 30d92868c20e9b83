// libFuzzer target for the CPU: each input is a register state and the bytes to run as code.
// Every run must end by its cycle budget, a HLT or the orderly fatal stop, without touching
// anything outside the emulator's arrays (the sanitizers watch that).
//
// Input: 13 little-endian words AX BX CX DX SI DI BP SP IP ES CS SS DS, the FLAGS word, one byte
// of options (bit 0: host trap enabled, bit 1: instruction trace on, bit 2: an 80286, bit 3: its
// A20 line on), then the code for CS:IP.
// The interrupt vector table is filled with the input, repeated, so interrupts lead somewhere.

#include "cpu/i8086.hxx"
#include "host/moxtrace.hxx"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
struct FatalStop
{};

constexpr size_t RegisterBytes = 13 * 2;
constexpr size_t HeaderBytes = RegisterBytes + 2 + 1;
constexpr size_t LongestCode = 4096;
constexpr uint32_t VectorTableBytes = 0x400;
constexpr uint64_t BudgetCycles = 20000;
constexpr uint16_t TrapFlag = 0x0100;

uint16_t WordAt( const uint8_t * data, size_t index )
{
    return static_cast<uint16_t>( data[ 2 * index ] | ( data[ 2 * index + 1 ] << 8 ) );
}

bool s_traceReady = false;
} // namespace

void i8086_invoke_syscall( uint8_t ) {}
uint8_t i8086_invoke_in_byte( uint16_t ) { return 0xFF; }
uint16_t i8086_invoke_in_word( uint16_t ) { return 0xFFFF; }
void i8086_invoke_out_byte( uint16_t, uint8_t ) {}
void i8086_invoke_out_word( uint16_t, uint16_t ) {}
void i8086_invoke_halt() {}
void i8086_hard_exit( const char * ) { throw FatalStop {}; }

extern "C" int LLVMFuzzerTestOneInput( const uint8_t * data, size_t size )
{
    if ( size < HeaderBytes + 1 )
        return -1; // not worth keeping in the corpus
    if ( !s_traceReady )
        s_traceReady = tracer.Enable( "/dev/null" );

    uint8_t options = data[ RegisterBytes + 2 ];
    cpu.set_model( ( options & 4 ) ? CpuModel::I80286 : CpuModel::I8086 );
    cpu.set_a20( options & 8 );
    std::fill( memory, memory + MemorySize, 0 );
    for ( uint32_t i = 0; i < VectorTableBytes; i++ )
        memory[ i ] = data[ i % size ];

    uint16_t * registers[ 13 ] = { &cpu.ax, &cpu.bx, &cpu.cx, &cpu.dx, &cpu.si, &cpu.di, &cpu.bp,
                                   &cpu.sp, &cpu.ip, &cpu.es, &cpu.cs, &cpu.ss, &cpu.ds };
    for ( size_t i = 0; i < 13; i++ )
        *registers[ i ] = WordAt( data, i );
    // Single-stepping is armed by IRET only; a trap flag set from outside would just be refused.
    cpu.set_flags( static_cast<uint16_t>( WordAt( data, 13 ) & ~TrapFlag ) );
    cpu.fSyscallEnabled = options & 1;
    cpu.fIgnoreTrap = false;
    g_State = 0;
    cpu.trace_instructions( options & 2 );
    cpu.reset_disassembler();

    size_t code_bytes = std::min( size - HeaderBytes, LongestCode );
    for ( size_t i = 0; i < code_bytes; i++ )
        i8086::setmbyte( cpu.cs, static_cast<uint16_t>( cpu.ip + i ), data[ HeaderBytes + i ] );

    try
    {
        cpu.emulate( BudgetCycles );
    }
    catch ( const FatalStop & )
    {}
    return 0;
}
