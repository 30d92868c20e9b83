// The reference loop: one instruction at a time through the switch of execute.hxx.

#include "cpu/execute.hxx"
#include "cpu/execute_80286.hxx"
#include "cpu/execution_path.hxx"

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
    int32_t last_ip = 0 == segment
        ? -1
        : static_cast<int32_t>( std::min<uint32_t>( 0x10000 - LongestInstruction, 0x100000 - LongestInstruction - 1 - base ) );
    return { memory + base, reinterpret_cast<uintptr_t>( memory + base ) + static_cast<uintptr_t>( last_ip ), segment };
}

// Sets ip, _pcode and _bc and counts the opcode and its base cycles. The ModR/M fields are
// derived from _b1 by the instructions that have one. `code` must describe CS: the loop
// follows CS after every transfer of control. The opcode comes back as a host word, the index
// of the counters, the cycle table and the switch, which then need no zero extension of
// their own.
template <CpuModel M>
[[gnu::always_inline]] inline size_t i8086::decode_instruction( CodeSegment & code, LoopState<M> & state, uint16_t at_ip )
{
    state.ip = at_ip;
    state._pcode = instruction_bytes( code, at_ip );
    size_t b0 = state._pcode[ 0 ];
    state._bc = 1;
    state.far_transfer = false;
    opcode_usage[ b0 ]++;
    state.cycles += BaseCycles<M>[ b0 ];
    return b0;
}

// One instruction with its prefixes from next_ip, which it advances; to_go counts the cycles
// (spent - budget). Each instruction gets a fresh LoopState, which tells the compiler that no
// decoding field carries over from one instruction to the next; only the cycle count and the
// IP do. `ip` gets next_ip where handle_state may read or change it. False when emulate is to
// return: after a HLT, or when the run state says so.
template <CpuModel M> [[gnu::always_inline]] inline bool i8086::run_unit( CodeSegment & code, uint16_t & next_ip, uint64_t & to_go )
{
    Step step;
    if constexpr ( CpuModel::I80286 == M )
        fault_ip = next_ip;
    do
    {
        if ( 0 != g_State.load( std::memory_order_relaxed ) ) [[unlikely]]
        {
            ip = next_ip;
            if ( handle_state() )
                return false;
            follow_code_segment( code ); // a single-step trap enters its handler
            next_ip = ip;
        }
        LoopState<M> state;
        state.cycles = to_go;
        step = execute_instruction<M>( decode_instruction( code, state, next_ip ), state );
        to_go = state.cycles;
        if ( Step::Halt == step )
            return false; // the HLT left IP at itself
        next_ip = static_cast<uint16_t>( state.ip + state._bc );
        if ( Step::Transfer == step )
            follow_code_segment( code );
    } while ( Step::Prefix == step );
    prefix_segment_override = NoPrefix;
    prefix_repeat_opcode = NoPrefix;
    return true;
}

// The batch: units until maxcycles are spent or the run state stops it. The count runs from
// -budget up toward 0 (in two's complement), so that the test after each unit is a sign test.
// A batch is held to 2^63 cycles, which no run reaches, so that the sign stays meaningful.
template <CpuModel M> [[gnu::always_inline]] inline uint64_t i8086::run_batch( uint64_t maxcycles )
{
    CodeSegment code = code_segment( cs );
    uint16_t next_ip = ip;
    const uint64_t budget = std::min<uint64_t>( maxcycles, INT64_MAX );
    uint64_t to_go = 0 - budget;
    prefix_segment_override = NoPrefix;
    prefix_repeat_opcode = NoPrefix;
    do
    {
        if ( !run_unit<M>( code, next_ip, to_go ) )
            return to_go + budget;
    } while ( static_cast<int64_t>( to_go ) < 0 );
    ip = next_ip;
    return to_go + budget;
}

template <CpuModel M> bool i8086::reference_step_of( uint64_t & to_go )
{
    CodeSegment code = code_segment( cs );
    uint16_t next_ip = ip;
    if ( !run_unit<M>( code, next_ip, to_go ) )
        return false;
    ip = next_ip;
    return true;
}

bool i8086::reference_step( uint64_t & to_go )
{
    return CpuModel::I8086 == model ? reference_step_of<CpuModel::I8086>( to_go ) : reference_step_of<CpuModel::I80286>( to_go );
}

// Each model's loop is a function of its own: inlined side by side into one, they slowed
// the 8086's. Called last, it is jumped to.
template <CpuModel M> [[gnu::noinline]] uint64_t i8086::emulate_model( uint64_t maxcycles )
{
    cycles = run_batch<M>( maxcycles );
    return cycles;
}

uint64_t i8086::emulate_reference( uint64_t maxcycles )
{
    if ( 0 == maxcycles )
        return cycles = 0;
    return CpuModel::I8086 == model ? emulate_model<CpuModel::I8086>( maxcycles ) : emulate_model<CpuModel::I80286>( maxcycles );
}

#ifndef VOMEK_TRANSLATION
// Without translation the reference loop is the execution path.
uint64_t i8086::emulate( uint64_t maxcycles ) { return emulate_reference( maxcycles ); }
unsigned i8086::set_block_limit( unsigned ) { return 0; }
void i8086::settle_opcode_counts() {}
uint64_t i8086::translated_opcodes() { return 0; }
#endif
