// The execution path over translated blocks: find or make the block for CS:IP and run it; what
// no block does (an instruction the translator leaves alone, the run state, the last cycles of
// a budget) the reference loop does, one instruction at a time.

#include "cpu/execution_path.hxx"

#ifdef VOMEK_TRANSLATION

#include "cpu/execute.hxx"
#include "cpu/translator/code_cache.hxx"

#include <algorithm>

namespace
{
translator::CodeCache s_cache;
unsigned s_block_limit = 32;

bool CacheReady()
{
    static bool tried = false, ready = false;
    if ( !tried )
    {
        tried = true;
        ready = s_cache.open();
    }
    return ready;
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

uint64_t i8086::emulate( uint64_t maxcycles )
{
    using translator::ExitReason;
    assert( &cpu == this );
    if ( 0 == maxcycles || 0 == s_block_limit || !CacheReady() )
        return emulate_reference( maxcycles );
    const uint64_t budget = std::min<uint64_t>( maxcycles, INT64_MAX );
    uint64_t to_go = 0 - budget;
    translator::RunContext context{};
    context.processor = this;
    context.memory = memory;
    context.run_state = &g_State;
    context.opcode_counts = opcode_usage;
    prefix_segment_override = NoPrefix;
    prefix_repeat_opcode = NoPrefix;
    auto translate = [ & ] { return translator::Translate( s_cache, cs, ip, s_block_limit ); };
    for ( ;; )
    {
        if ( 0 != g_State.load( std::memory_order_relaxed ) )
        {
            if ( !reference_step( to_go ) )
                break;
        }
        else if ( translator::Block * block = s_cache.find( cs, ip ) ? s_cache.find( cs, ip ) : translate() )
        {
            context.to_go = static_cast<int64_t>( to_go );
            ExitReason why = s_cache.run( s_cache.runnable() + block->entry, context );
            to_go = static_cast<uint64_t>( context.to_go );
            if ( ExitReason::Link == why )
            {
                // Translating may flush the cache, and the exit with it.
                auto exit = static_cast<const translator::ChainedExit *>( context.record );
                uint64_t generation = s_cache.generation();
                translator::Block * next = s_cache.find( cs, exit->target_ip );
                if ( !next )
                    next = translate();
                if ( next && generation == s_cache.generation() )
                    s_cache.link( *exit, *next );
            }
            else if ( ExitReason::Changed == why )
            {
                auto stale = static_cast<const translator::Block *>( context.record );
                translator::Block * current = s_cache.find( cs, ip );
                if ( current && current != stale )
                    s_cache.redirect( *stale, *current );
                else if ( !translate() )
                {
                    s_cache.forget( cs, ip );
                    if ( !reference_step( to_go ) )
                        break;
                }
            }
            else if ( ExitReason::NoBudget == why )
            {
                // The budget ends inside the block: the rest instruction by instruction.
                while ( static_cast<int64_t>( to_go ) < 0 && reference_step( to_go ) )
                    ;
                break;
            }
            else if ( ExitReason::Interpret == why && !reference_step( to_go ) )
                break;
        }
        else if ( !reference_step( to_go ) )
            break;
        if ( static_cast<int64_t>( to_go ) >= 0 )
            break;
    }
    cycles = to_go + budget;
    return cycles;
}

#endif
