// Makes blocks: decodes a run of 8086 or 80286 instructions at CS:IP and has BlockWriter turn it
// into host code, or makes an interpret block or a careful copy.

#include "cpu/translator/block_writer.hxx"

namespace translator
{
namespace
{
constexpr unsigned LongestBlockBytes = 96;

// The instructions of the block at cs:ip and its length in bytes.
std::vector<Instruction> DecodeBlock( CpuModel model, uint16_t cs, uint16_t ip, unsigned max_instructions, uint32_t & length )
{
    // As the loops' fetch: every instruction up to here lies in order inside CS and below 1 MB.
    uint32_t base = static_cast<uint32_t>( cs ) << 4;
    uint32_t last_ip = std::min<uint32_t>( 0x10000 - LongestInstruction, 0x100000 - LongestInstruction - 1 - base );
    std::vector<Instruction> insns;
    Instruction d;
    uint32_t at = ip;
    while ( insns.size() < max_instructions && at <= last_ip &&
            Decode( model, memory + base, static_cast<uint16_t>( at ), last_ip, d ) )
    {
        if ( static_cast<uint32_t>( d.next_ip - ip ) > LongestBlockBytes )
            break;
        insns.push_back( d );
        at = d.next_ip;
        if ( d.ends_block )
            break;
    }
    length = at - ip;
    return insns;
}

// An interpret block: while its first byte is unchanged, it hands the instruction over unless
// the budget is spent.
bool WriteInterpretBlock( CodeCache & cache, Block & block )
{
    Assembler a( cache.writable() + block.code_start, CodeCache::LargestBlockCode, cache.runnable() + block.code_start );
    a.mov_imm( Width::W16, M( rbx, InstructionPointer ), block.ip );
    a.alu_imm( Alu::Cmp, Width::B8, M( r12, static_cast<int32_t>( block.linear ) ), memory[ block.linear ] );
    size_t changed = a.jcc( NE );
    a.alu_imm( Alu::Cmp, Width::Q64, R( r13 ), 0 );
    size_t spent = a.jcc( GE );
    ReturnToCaller( a, cache, ExitReason::Interpret );
    a.bind( spent, a.position() );
    ReturnToCaller( a, cache, ExitReason::BudgetSpent );
    a.bind( changed, a.position() );
    ReturnToCaller( a, cache, ExitReason::Changed, &block );
    block.interpret = true;
    block.first_byte = memory[ block.linear ];
    if ( !a.fits() )
        return false;
    cache.commit( &block, block.code_start + a.position() );
    return true;
}
} // namespace

Block * Translate( CodeCache & cache, CpuModel model, uint16_t cs, uint16_t ip, unsigned max_instructions )
{
    // Segment 0 has no blocks: its key would be that of an empty table entry. The reference
    // loop runs it, and sees 0000:0000.
    if ( 0 == max_instructions || 0 == cs )
        return nullptr;
    uint32_t length = 0;
    std::vector<Instruction> insns = DecodeBlock( model, cs, ip, max_instructions, length );
    Block * block = cache.start_block( cs, ip );
    if ( insns.empty() )
    {
        if ( WriteInterpretBlock( cache, *block ) )
            return block;
        cache.abandon( block );
        return nullptr;
    }
    BlockWriter writer( cache, model, *block, std::move( insns ), length, block->code_start, false );
    if ( !writer.write( block->entry ) )
    {
        cache.abandon( block );
        return nullptr;
    }
    cache.commit( block, writer.code_end() );
    return block;
}

bool TranslateCareful( CodeCache & cache, CpuModel model, Block & block, unsigned max_instructions )
{
    uint32_t length = 0;
    std::vector<Instruction> insns = DecodeBlock( model, block.cs, block.ip, max_instructions, length );
    uint64_t generation = cache.generation();
    size_t code_start = cache.start_code();
    if ( insns.empty() || generation != cache.generation() )
        return false;
    BlockWriter writer( cache, model, block, std::move( insns ), length, code_start, true );
    size_t entry = 0;
    if ( !writer.write( entry ) )
        return false;
    cache.claim_code( writer.code_end() );
    block.careful_entry = entry;
    cache.patch_jump( block.no_budget_jump, entry ); // from now on the block goes there itself
    return true;
}
} // namespace translator
