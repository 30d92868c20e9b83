// The reference loop: one instruction at a time through the switch of execute.hxx.

#include "cpu/execute.hxx"

#include <algorithm>

// Instructions near the end of CS or of the 1 MB are copied out, so that their bytes follow
// each other as the CPU fetches them (IP wraps within CS, linear addresses at 1 MB). Kept out
// of line: inlined, its copy of the opcode byte joined the loop's fetch after the load, which
// then zero-extended the opcode a second time on every instruction.
[[gnu::noinline, gnu::cold]] const uint8_t * i8086::fetch_across_boundary()
{
    if ( 0 == ( cs | ip ) )
        execution_reached_zero();
    for ( uint8_t i = 0; i < LongestInstruction; i++ )
        code_window[ i ] = mbyte( cs, static_cast<uint16_t>( ip + i ) );
    return code_window;
}

// The offsets of one code segment whose longest instruction lies in memory as it is, below
// 1 MB and inside the segment. Segment 0 always takes the careful fetch, which sees 0000:0000;
// no program keeps its code there.
i8086::CodeSegment i8086::code_segment( uint16_t segment )
{
    uint32_t base = static_cast<uint32_t>( segment ) << 4;
    int32_t last_ip = 0 == segment ? -1
                                   : static_cast<int32_t>( std::min<uint32_t>( 0x10000 - LongestInstruction,
                                                                               0x100000 - LongestInstruction - 1 - base ) );
    return { memory + base, reinterpret_cast<uintptr_t>( memory + base ) + static_cast<uintptr_t>( last_ip ), segment };
}

// Sets ip, _pcode and _bc and counts the opcode and its base cycles. The ModR/M fields are
// derived from _b1 by the instructions that have one. `code` must describe CS: the loop
// follows CS after every transfer of control. The opcode comes back as a host word, the index
// of the counters, the cycle table and the switch, which then need no zero extension of
// their own.
[[gnu::always_inline]] inline size_t i8086::decode_instruction( CodeSegment & code, LoopState & state, uint16_t at_ip )
{
    state.ip = at_ip;
    state._pcode = instruction_bytes( code, at_ip );
    size_t b0 = state._pcode[ 0 ];
    state._bc = 1;
    state.far_transfer = false;
    opcode_usage[ b0 ]++;
    state.cycles += i8086_cycles[ b0 ];
    return b0;
}

// The batch: instructions until maxcycles are spent or the run state stops it. Each
// instruction gets a fresh LoopState, which tells the compiler that no decoding field carries
// over from one instruction to the next; only the cycle count and the IP do. next_ip is the
// IP of the next instruction; `ip` gets it where handle_state may read or change it, and on
// the way out.
[[gnu::always_inline]] inline uint64_t i8086::run_batch( uint64_t maxcycles )
{
    CodeSegment code = code_segment( cs );
    uint16_t next_ip = ip;
    // The count runs from -budget up toward 0 (in two's complement), so that the test after
    // each instruction is a sign test that needs no budget in a host register. A batch is
    // held to 2^63 cycles, which no run reaches, so that the sign stays meaningful.
    const uint64_t full_budget = std::min<uint64_t>( maxcycles, INT64_MAX );
    // A prefix lowers the budget to 0, so that the check after the instruction it belongs to
    // takes the slow way, which clears the prefixes: instructions without one pay nothing.
    uint64_t budget = full_budget;
    uint64_t to_go = 0 - budget; // cycles spent - budget
    auto budget_left = [ & ] { return static_cast<int64_t>( to_go ) < 0; };
    prefix_segment_override = NoPrefix;
    prefix_repeat_opcode = NoPrefix;
    do
    {
        Step step;
        do
        {
            if ( 0 != g_State.load( std::memory_order_relaxed ) ) [[unlikely]]
            {
                ip = next_ip;
                if ( handle_state() )
                    return to_go + budget;
                follow_code_segment( code ); // a single-step trap enters its handler
                next_ip = ip;
            }
            LoopState state;
            state.cycles = to_go;
            state.modrm_class = LoopState::NoModRMClass;
            step = execute_instruction( decode_instruction( code, state, next_ip ), state );
            to_go = state.cycles;
            if ( Step::Halt == step )
                return to_go + budget; // the HLT left IP at itself
            next_ip = static_cast<uint16_t>( state.ip + state._bc );
            if ( Step::Prefix == step )
            {
                to_go += budget;
                budget = 0;
            }
        } while ( Step::Prefix == step );
        if ( Step::Transfer == step )
            follow_code_segment( code );
        if ( !budget_left() ) [[unlikely]]
        {
            prefix_segment_override = NoPrefix;
            prefix_repeat_opcode = NoPrefix;
            to_go = to_go + budget - full_budget;
            budget = full_budget;
        }
    } while ( budget_left() );
    ip = next_ip;
    return to_go + budget;
}

uint64_t i8086::emulate_reference( uint64_t maxcycles )
{
    cycles = 0 == maxcycles ? 0 : run_batch( maxcycles );
    return cycles;
}
