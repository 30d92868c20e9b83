// The execution path over translated blocks: find or make the block for CS:IP and run it; what
// no block does (an instruction the translator leaves alone, the run state) the reference loop
// does, one instruction at a time.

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

bool CacheReady()
{
    static bool tried = false, ready = false;
    if ( !tried )
    {
        tried = true;
        ready = s_cache.open();
        s_context.processor = &cpu;
        s_context.memory = memory;
        s_context.run_counts = s_cache.run_counts();
    }
    return ready;
}

// One emulate call on translated code.
class TranslatedRun
{
public:
    TranslatedRun( i8086 & processor, uint64_t budget ) : cpu_( processor ), to_go_( 0 - budget ) {}

    // Runs until the budget is spent or the run state ends the call; returns cycles - budget.
    uint64_t run()
    {
        while ( static_cast<int64_t>( to_go_ ) < 0 && next() )
            ;
        return to_go_;
    }

private:
    // The next block or instruction; false when emulate is to return.
    bool next()
    {
        if ( 0 != g_State.load( std::memory_order_relaxed ) )
            return cpu_.reference_step( to_go_ );
        translator::Block * block = s_cache.find( cpu_.cs, cpu_.ip );
        if ( !block || ( block->interpret && memory[ block->linear ] != block->first_byte ) )
            block = translate();
        if ( !block || block->interpret )
            return cpu_.reference_step( to_go_ );
        return follow( block->entry );
    }

    translator::Block * translate() { return translator::Translate( s_cache, cpu_.cs, cpu_.ip, s_block_limit ); }

    // Runs translated code from `entry` and does what its exit asks.
    bool follow( size_t entry )
    {
        using translator::ExitReason;
        context_.to_go = static_cast<int64_t>( to_go_ );
        ExitReason why = s_cache.run( s_cache.runnable() + entry, context_ );
        to_go_ = static_cast<uint64_t>( context_.to_go );
        switch ( why )
        {
            case ExitReason::Link:
            {
                // Translating may flush the cache, and the exit with it.
                auto exit = static_cast<const translator::ChainedExit *>( context_.record );
                uint64_t generation = s_cache.generation();
                translator::Block * to = s_cache.find( cpu_.cs, exit->target_ip );
                if ( !to )
                    to = translate();
                if ( to && generation == s_cache.generation() )
                    s_cache.link( *exit, *to );
                return true;
            }
            case ExitReason::Changed:
            {
                auto stale = static_cast<const translator::Block *>( context_.record );
                translator::Block * current = s_cache.find( cpu_.cs, cpu_.ip );
                if ( current && current != stale )
                    s_cache.redirect( *stale, *current );
                else if ( !translate() )
                    return cpu_.reference_step( to_go_ );
                return true;
            }
            case ExitReason::NoBudget:
            {
                auto block = static_cast<translator::Block *>( const_cast<void *>( context_.record ) );
                if ( 0 != block->careful_entry || translator::TranslateCareful( s_cache, *block, s_block_limit ) )
                    return follow( block->careful_entry );
                while ( static_cast<int64_t>( to_go_ ) < 0 && cpu_.reference_step( to_go_ ) )
                    ;
                return false;
            }
            case ExitReason::BudgetSpent: return false;
            case ExitReason::Interpret: return cpu_.reference_step( to_go_ );
            default: return true; // Lookup
        }
    }

    i8086 & cpu_;
    uint64_t to_go_;
    translator::RunContext & context_ = s_context;
};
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

uint64_t i8086::emulate( uint64_t maxcycles )
{
    assert( &cpu == this );
    if ( 0 == maxcycles || 0 == s_block_limit || !CacheReady() )
        return emulate_reference( maxcycles );
    const uint64_t budget = std::min<uint64_t>( maxcycles, INT64_MAX );
    prefix_segment_override = NoPrefix;
    prefix_repeat_opcode = NoPrefix;
    cycles = TranslatedRun( *this, budget ).run() + budget;
    return cycles;
}

#endif
