#include "lockstep.hxx"

#include "cpu/execution_path.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

namespace
{
const char * const RegisterNames[ 13 ] = { "ax", "bx", "cx", "dx", "si", "di", "bp", "sp", "ip", "es", "cs", "ss", "ds" };

std::array<uint16_t *, 13> Registers()
{
    return { &cpu.ax, &cpu.bx, &cpu.cx, &cpu.dx, &cpu.si, &cpu.di, &cpu.bp, &cpu.sp, &cpu.ip, &cpu.es, &cpu.cs, &cpu.ss, &cpu.ds };
}

std::string Hex( unsigned v, int digits = 4 )
{
    char buf[ 16 ];
    std::snprintf( buf, sizeof buf, "%0*x", digits, v );
    return buf;
}

std::string Table( uint32_t base, uint16_t limit ) { return "base " + Hex( base, 6 ) + " limit " + Hex( limit ); }

uint64_t OpcodesCounted()
{
    cpu.settle_opcode_counts();
    return std::accumulate( opcode_usage, opcode_usage + 256, uint64_t { 0 } );
}

// Runs one budget on `run`, then captures the machine.
MachineState RunAndCapture( uint64_t ( i8086::*run )( uint64_t ), uint64_t budget )
{
    std::string fatal;
    try
    {
        ( cpu.*run )( budget );
    }
    catch ( const HardExit & e )
    {
        fatal = e.what();
    }
    MachineState state = CaptureMachine();
    state.fatal_stop = fatal;
    return state;
}

void SkipWithoutTranslation()
{
#ifndef VOMEK_TRANSLATION
    if ( !testing::Test::IsSkipped() ) // once, though a test runs many
        GTEST_SKIP()
            << "built without translation: emulate is emulate_reference, so lockstep compares the reference loop with itself";
#endif
}
} // namespace

MachineState CaptureMachine()
{
    MachineState s;
    auto regs = Registers();
    for ( size_t i = 0; i < regs.size(); i++ )
        s.registers[ i ] = *regs[ i ];
    s.flags = cpu.get_flags();
    s.a20 = cpu.a20();
    s.msw = cpu.msw;
    s.gdtr_limit = cpu.gdtr_limit, s.idtr_limit = cpu.idtr_limit;
    s.gdtr_base = cpu.gdtr_base, s.idtr_base = cpu.idtr_base;
    s.ignore_trap = cpu.fIgnoreTrap;
    s.syscall_enabled = cpu.fSyscallEnabled;
    s.run_state = g_State.load();
    s.cycles = cpu.cycles;
    cpu.settle_opcode_counts();
    std::copy( opcode_usage, opcode_usage + 256, s.opcode_usage.begin() );
    s.memory.assign( memory, memory + MemorySize );
    s.host = g_host;
    return s;
}

void RestoreMachine( const MachineState & s )
{
    auto regs = Registers();
    for ( size_t i = 0; i < regs.size(); i++ )
        *regs[ i ] = s.registers[ i ];
    cpu.set_flags( s.flags );
    cpu.set_a20( s.a20 );
    cpu.msw = s.msw;
    cpu.gdtr_limit = s.gdtr_limit, cpu.idtr_limit = s.idtr_limit;
    cpu.gdtr_base = s.gdtr_base, cpu.idtr_base = s.idtr_base;
    cpu.fIgnoreTrap = s.ignore_trap;
    cpu.fSyscallEnabled = s.syscall_enabled;
    g_State = s.run_state;
    cpu.cycles = s.cycles;
    cpu.settle_opcode_counts(); // counts still pending are overwritten too
    std::copy( s.opcode_usage.begin(), s.opcode_usage.end(), opcode_usage );
    std::copy( s.memory.begin(), s.memory.end(), memory );
    g_host = s.host;
}

std::string MachineDifference( const MachineState & path, const MachineState & reference )
{
    std::string diff;
    for ( size_t i = 0; i < path.registers.size(); i++ )
        if ( path.registers[ i ] != reference.registers[ i ] )
            diff += std::string( RegisterNames[ i ] ) + " " + Hex( path.registers[ i ] ) + " reference " +
                Hex( reference.registers[ i ] ) + "; ";
    if ( path.flags != reference.flags )
        diff += "flags " + Hex( path.flags ) + " reference " + Hex( reference.flags ) + "; ";
    if ( path.a20 != reference.a20 )
        diff += std::string( "a20 " ) + ( path.a20 ? "on" : "off" ) + " reference " + ( reference.a20 ? "on" : "off" ) + "; ";
    if ( path.msw != reference.msw )
        diff += "msw " + Hex( path.msw ) + " reference " + Hex( reference.msw ) + "; ";
    if ( path.gdtr_base != reference.gdtr_base || path.gdtr_limit != reference.gdtr_limit )
        diff += "gdtr " + Table( path.gdtr_base, path.gdtr_limit ) + " reference " +
            Table( reference.gdtr_base, reference.gdtr_limit ) + "; ";
    if ( path.idtr_base != reference.idtr_base || path.idtr_limit != reference.idtr_limit )
        diff += "idtr " + Table( path.idtr_base, path.idtr_limit ) + " reference " +
            Table( reference.idtr_base, reference.idtr_limit ) + "; ";
    if ( path.ignore_trap != reference.ignore_trap || path.syscall_enabled != reference.syscall_enabled )
        diff += "trap or host trap switch; ";
    if ( path.run_state != reference.run_state )
        diff += "run state " + Hex( path.run_state ) + " reference " + Hex( reference.run_state ) + "; ";
    if ( path.cycles != reference.cycles )
        diff += "cycles " + std::to_string( path.cycles ) + " reference " + std::to_string( reference.cycles ) + "; ";
    for ( size_t i = 0; i < 256; i++ )
        if ( path.opcode_usage[ i ] != reference.opcode_usage[ i ] )
        {
            diff += "count of opcode " + Hex( static_cast<unsigned>( i ) ) + "; ";
            break;
        }
    if ( 0 != std::memcmp( path.memory.data(), reference.memory.data(), MemorySize ) )
    {
        auto at = std::mismatch( path.memory.begin(), path.memory.end(), reference.memory.begin() );
        size_t address = static_cast<size_t>( at.first - path.memory.begin() );
        char buf[ 64 ];
        std::snprintf( buf, sizeof buf, "memory %05zx %02x reference %02x; ", address, *at.first, *at.second );
        diff += buf;
    }
    if ( path.host.syscalls != reference.host.syscalls || path.host.port_reads != reference.host.port_reads ||
         path.host.port_writes != reference.host.port_writes || path.host.halts != reference.host.halts )
        diff += "host calls; ";
    if ( path.fatal_stop != reference.fatal_stop )
        diff += "fatal stop \"" + path.fatal_stop + "\" reference \"" + reference.fatal_stop + "\"; ";
    return diff;
}

LockstepResult RunLockstep( size_t steps, const std::function<uint64_t()> & next_budget )
{
    SkipWithoutTranslation();
    LockstepResult result;
    for ( ; result.steps < steps && !result.ended; result.steps++ )
    {
        uint64_t budget = next_budget();
        uint64_t counted_before = OpcodesCounted();
        MachineState before = CaptureMachine();
        MachineState reference = RunAndCapture( &i8086::emulate_reference, budget );
        RestoreMachine( before );
        MachineState path = RunAndCapture( &i8086::emulate, budget );
        result.difference = MachineDifference( path, reference );
        if ( !result.difference.empty() )
        {
            result.difference = "step " + std::to_string( result.steps ) + ": " + result.difference;
            break;
        }
        result.instructions += OpcodesCounted() - counted_before;
        result.fatal_stop = !path.fatal_stop.empty();
        result.ended = result.fatal_stop || path.host.halts != before.host.halts || path.host.program_ended;
    }
    return result;
}
