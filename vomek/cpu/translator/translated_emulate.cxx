// The execution path over translated blocks: find or make the block for CS:IP and run it; what
// no block does (an instruction the translator leaves alone, the run state) the reference loop
// does, one instruction at a time. The main loop calls this every 2000 cycles, so the way from
// one call to the next block is kept short.

#include "cpu/execution_path.hxx"

#ifdef VOMEK_TRANSLATION

#include "cpu/execute.hxx"
#include "cpu/translator/code_cache.hxx"

#include <algorithm>

namespace
{
translator::CodeCache s_cache;
translator::RunContext s_context;
unsigned s_block_limit = 32;
CpuModel s_translated_model = CpuModel::I8086; // of every block in the cache

bool OpenCache()
{
    if ( !s_cache.open() )
        return false;
    s_context.processor = &cpu;
    s_context.memory = memory;
    s_context.run_counts = s_cache.run_counts();
    s_translated_model = cpu.model;
    return true;
}

translator::Block * Translate( const i8086 & processor )
{
    return translator::Translate( s_cache, processor.model, processor.cs, processor.ip, s_block_limit );
}

// Translated code tests no run state, so it gets at most this many cycles at a time: between
// slices the caller tests it, and a request from another thread ends even an endless loop. A
// slice ends like a budget, but the run goes on with the next one from where it stopped.
constexpr int64_t SliceCycles = 1 << 20;

// Runs translated code from `entry`; the cycle count goes in and comes out through to_go.
translator::ExitReason Run( size_t entry, uint64_t & to_go )
{
    int64_t beyond_slice = std::min<int64_t>( static_cast<int64_t>( to_go ) + SliceCycles, 0 );
    s_context.to_go = static_cast<int64_t>( to_go ) - beyond_slice;
    translator::ExitReason why = s_cache.run( s_cache.runnable() + entry, s_context );
    to_go = static_cast<uint64_t>( s_context.to_go + beyond_slice );
    return why;
}

// Does what an exit of translated code asks; false when emulate is to return.
bool FollowExit( i8086 & processor, translator::ExitReason why, uint64_t & to_go )
{
    using translator::ExitReason;
    switch ( why )
    {
        case ExitReason::Link:
        {
            // Translating may flush the cache, and the exit with it.
            auto exit = static_cast<const translator::ChainedExit *>( s_context.record );
            uint64_t generation = s_cache.generation();
            translator::Block * to = s_cache.find( processor.cs, exit->target_ip );
            if ( !to )
                to = Translate( processor );
            if ( to && generation == s_cache.generation() )
                s_cache.link( *exit, *to );
            return true;
        }
        case ExitReason::Changed:
        {
            auto stale = static_cast<const translator::Block *>( s_context.record );
            translator::Block * current = s_cache.find( processor.cs, processor.ip );
            if ( current && current != stale )
                s_cache.redirect( *stale, *current );
            else if ( !Translate( processor ) )
                return processor.reference_step( to_go );
            return true;
        }
        case ExitReason::NoBudget:
        {
            // The first time the budget ends inside this block: from now on its careful copy.
            // Without one (the cache was flushed), an instruction on the reference loop.
            auto block = static_cast<translator::Block *>( const_cast<void *>( s_context.record ) );
            if ( 0 != block->careful_entry || translator::TranslateCareful( s_cache, processor.model, *block, s_block_limit ) )
                return FollowExit( processor, Run( block->careful_entry, to_go ), to_go );
            return processor.reference_step( to_go );
        }
        case ExitReason::BudgetSpent: return static_cast<int64_t>( to_go ) < 0; // the slice, not the budget
        case ExitReason::Interpret: return processor.reference_step( to_go );
        default: return true; // Lookup
    }
}

// No block, or one that hands its instruction over.
[[gnu::noinline]] bool WithoutBlock( i8086 & processor, translator::Block * block, uint64_t & to_go )
{
    if ( !block || ( block->interpret && memory[ block->linear ] != block->first_byte ) )
        block = Translate( processor );
    if ( !block || block->interpret )
        return processor.reference_step( to_go );
    return FollowExit( processor, Run( block->entry, to_go ), to_go );
}

// The general way, also on from where the usual one stopped: any budget, any exit.
[[gnu::noinline]] uint64_t EmulateOn( i8086 & processor, uint64_t budget, uint64_t to_go, bool go_on )
{
    while ( go_on && static_cast<int64_t>( to_go ) < 0 )
    {
        translator::Block * block;
        if ( 0 != g_State.load( std::memory_order_relaxed ) ) [[unlikely]]
            go_on = processor.reference_step( to_go );
        else if ( ( block = s_cache.find( processor.cs, processor.ip ) ) && !block->interpret ) [[likely]]
        {
            translator::ExitReason why = Run( block->entry, to_go );
            // A spent budget, the usual way out, needs no more than the loop's own test.
            go_on = translator::ExitReason::BudgetSpent == why || FollowExit( processor, why, to_go );
        }
        else
            go_on = WithoutBlock( processor, block, to_go );
    }
    return to_go + budget;
}
} // namespace

unsigned i8086::set_block_limit( unsigned instructions )
{
    unsigned before = s_block_limit;
    s_block_limit = instructions;
    if ( s_cache.is_open() )
        s_cache.flush();
    return before;
}

void i8086::settle_opcode_counts()
{
    if ( s_cache.is_open() )
        s_cache.settle_counts( opcode_usage );
}

uint64_t i8086::translated_opcodes()
{
    settle_opcode_counts();
    return s_cache.settled();
}

uint64_t i8086::emulate( uint64_t maxcycles )
{
    assert( &cpu == this );
    static const bool translating = OpenCache();
    prefix_segment_override = NoPrefix;
    prefix_repeat_opcode = NoPrefix;
    // The usual call, a batch of the main loop, is kept short: a budget within one slice, no run
    // state, straight into the block the table has, and back when translated code spent it.
    if ( maxcycles - 1 < static_cast<uint64_t>( SliceCycles ) && 0 == g_State.load( std::memory_order_relaxed ) && translating &&
         0 != s_block_limit && s_translated_model == model ) [[likely]]
    {
        s_context.to_go = -static_cast<int64_t>( maxcycles );
        translator::ExitReason why = s_cache.run( s_cache.runnable() + s_cache.dispatch(), s_context );
        uint64_t to_go = static_cast<uint64_t>( s_context.to_go );
        if ( translator::ExitReason::BudgetSpent == why ) [[likely]]
            return cycles = to_go + maxcycles;
        return cycles = EmulateOn( *this, maxcycles, to_go, FollowExit( *this, why, to_go ) );
    }
    if ( 0 == maxcycles || 0 == s_block_limit || !translating ) [[unlikely]]
        return emulate_reference( maxcycles );
    if ( s_translated_model != model ) // blocks are made for one model
    {
        s_cache.flush();
        s_translated_model = model;
    }
    const uint64_t budget = std::min<uint64_t>( maxcycles, INT64_MAX );
    return cycles = EmulateOn( *this, budget, 0 - budget, true );
}

#endif
