#include "test_host.hxx"

#include <algorithm>

TestHost g_host;

void i8086_invoke_syscall( uint8_t interrupt )
{
    g_host.syscalls.push_back( interrupt );
    if ( g_host.on_syscall )
        g_host.on_syscall( interrupt );
}

namespace
{
void PortUsed( uint16_t port )
{
    if ( g_host.on_port )
        g_host.on_port( port );
}
} // namespace

uint8_t i8086_invoke_in_byte( uint16_t port )
{
    g_host.port_reads.push_back( port );
    PortUsed( port );
    return 0xFF;
}

uint16_t i8086_invoke_in_word( uint16_t port )
{
    g_host.port_reads.push_back( port );
    PortUsed( port );
    return 0xFFFF;
}

void i8086_invoke_out_byte( uint16_t port, uint8_t value )
{
    g_host.port_writes.emplace_back( port, value );
    PortUsed( port );
}

void i8086_invoke_out_word( uint16_t port, uint16_t value )
{
    g_host.port_writes.emplace_back( port, value );
    PortUsed( port );
}
void i8086_invoke_halt() { g_host.halts++; }
void i8086_hard_exit( const char * message ) { throw HardExit( message ); }

uint32_t ResetMachine()
{
    std::fill( memory, memory + MemorySize, 0 );
    cpu.set_model( CpuModel::I8086 );
    cpu.ax = cpu.bx = cpu.cx = cpu.dx = cpu.si = cpu.di = cpu.bp = 0;
    cpu.es = cpu.ds = 0;
    cpu.cs = 0x1000;
    cpu.ip = 0x0100;
    cpu.ss = 0x2000;
    cpu.sp = 0xFFFE;
    cpu.set_flags( 0 );
    cpu.fIgnoreTrap = false;
    cpu.fSyscallEnabled = false;
    g_State = 0;
    g_host = TestHost {};
    cpu.reset_disassembler();
    return i8086::flat_linear( cpu.cs, cpu.ip );
}

void RandomMachine( std::mt19937 & random )
{
    auto word = [ & ] { return static_cast<uint16_t>( random() ); };
    ResetMachine();
    cpu.cs = word();
    cpu.ip = word();
    for ( int i = 0; i < 64; i++ )
        i8086::setmbyte( cpu.cs, static_cast<uint16_t>( cpu.ip + i ), static_cast<uint8_t>( random() ) );
    for ( int i = 0; i < 64; i++ )
        i8086::setmword( 0, static_cast<uint16_t>( random() % 0x400 ), word() );
    cpu.ax = word(), cpu.bx = word(), cpu.cx = word(), cpu.dx = word();
    cpu.si = word(), cpu.di = word(), cpu.bp = word(), cpu.sp = word();
    cpu.ds = word(), cpu.es = word(), cpu.ss = word();
    cpu.set_flags( static_cast<uint16_t>( word() & ~0x0100 ) );
}

void LoadCode( const std::vector<uint8_t> & code )
{
    std::copy( code.begin(), code.end(), i8086::flat_address( cpu.cs, cpu.ip ) );
}

void Step( int steps )
{
    for ( int i = 0; i < steps; i++ )
        cpu.emulate( 1 );
}
