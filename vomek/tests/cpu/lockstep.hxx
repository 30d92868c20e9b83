#pragma once
// Lockstep of the execution path (`emulate`) against the reference loop (`emulate_reference`):
// from one machine state both run the same cycle budget, and the whole machine afterwards
// (registers, flags, run state, cycles, opcode counts, memory, what the host was asked, a
// fatal stop) must be the same. The 80286's A20 line, machine status word and descriptor table
// registers are part of the machine.

#include "test_host.hxx"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MachineState
{
    std::array<uint16_t, 13> registers; // ax bx cx dx si di bp sp ip es cs ss ds
    uint16_t flags;                     // built from the booleans
    bool a20;
    uint16_t msw;
    uint16_t gdtr_limit, idtr_limit;
    uint32_t gdtr_base, idtr_base;
    bool ignore_trap;
    bool syscall_enabled;
    uint32_t run_state;
    uint64_t cycles;
    std::array<uint64_t, 256> opcode_usage;
    std::vector<uint8_t> memory;
    TestHost host;
    std::string fatal_stop; // the message of a fatal stop, else empty
};

MachineState CaptureMachine();
void RestoreMachine( const MachineState & state );

// What differs between the two states, or an empty text.
std::string MachineDifference( const MachineState & path, const MachineState & reference );

struct LockstepResult
{
    size_t steps = 0;          // budgets run on both
    uint64_t instructions = 0; // executed, prefixes included
    bool ended = false;        // a HLT, a fatal stop or the end of the emulation
    bool fatal_stop = false;   // ended by the orderly fatal stop
    std::string difference;    // the first difference, with the step it was found at
};

// Runs up to `steps` budgets from next_budget() in lockstep; stops at the first difference or
// when the run ends. The host's on_syscall must depend on the machine state alone. Built
// without translation, `emulate` is `emulate_reference` and no difference can show: the
// current test is marked skipped, and the run still goes on for what else the test expects.
LockstepResult RunLockstep( size_t steps, const std::function<uint64_t()> & next_budget );
