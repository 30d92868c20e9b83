#pragma once
// The CPU tests' host: records what the CPU asks of it, and turns a fatal stop into an
// exception so that a test can check the message and go on.

#include "cpu/i8086.hxx"

#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct HardExit : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct TestHost
{
    std::vector<uint8_t> syscalls;
    std::function<void( uint8_t )> on_syscall; // runs inside i8086_invoke_syscall when set
    std::vector<std::pair<uint16_t, uint16_t>> port_writes;
    std::vector<uint16_t> port_reads;
    std::function<void( uint16_t )> on_port; // runs inside every port handler when set
    int halts = 0;
    bool program_ended = false; // set by a host that plays DOS when the program ends
};

extern TestHost g_host;

// Zeroes memory, registers and run state (the 8086 model), clears the host record and places CS:IP at
// 1000:0100 with SS:SP 2000:FFFE; returns the linear address of CS:IP.
uint32_t ResetMachine();

// ResetMachine, then random code at a random CS:IP, random words in the vector table and
// random registers and flags (TF clear).
void RandomMachine( std::mt19937 & random );

// Copies code bytes to CS:IP.
void LoadCode( const std::vector<uint8_t> & code );

// Executes `steps` instructions one at a time (a prefix and its instruction are one step).
void Step( int steps = 1 );

// Linear address helper for expectations.
inline uint32_t Linear( uint16_t segment, uint16_t offset ) { return i8086::wrapped_linear( segment, offset ); }
