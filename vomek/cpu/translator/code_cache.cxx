#include "cpu/translator/code_cache.hxx"

#include "cpu/i8086.hxx"
#include "cpu/translator/host_abi.hxx"
#include "cpu/translator/x64_assembler.hxx"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

namespace translator
{
using namespace x64;

namespace
{
constexpr size_t TableEntries = MemorySize; // a 286 with A20 on runs code up to 10FFEFh

int32_t ContextField( size_t offset ) { return static_cast<int32_t>( offset ); }
} // namespace

bool CodeCache::open()
{
    if ( is_open() )
        return true;
    if ( !code_.mapped() && !code_.map( Size ) )
        return false;
    table_ = zeroed<LookupEntry>( TableEntries );
    table_blocks_ = zeroed<Block *>( TableEntries );
    run_counts_ = zeroed<uint64_t>( Runs );
    if ( !table_ || !table_blocks_ || !run_counts_ )
        return false;
    write_shared_code();
    return true;
}

// The way in and out of translated code, and the stubs every block shares. While translated
// code runs, rbx holds &cpu, rbp the RunContext, r12 memory, r13 the cycle count, r15 the run
// counters and r14, r11, r10 the bases (segment * 16) of ES, SS and DS.
void CodeCache::write_shared_code()
{
    Assembler a( code_.writable(), Size, code_.runnable() );
    enter_ = a.position();
    for ( Reg r : abi::Kept )
        a.push( r );
    a.alu_imm( Alu::Sub, Width::Q64, R( rsp ), abi::FrameRoom );
    a.mov( Width::Q64, R( rbp ), abi::Arguments[ 1 ] );
    a.mov( Width::Q64, rbx, M( rbp, ContextField( offsetof( RunContext, processor ) ) ) );
    a.mov( Width::Q64, r12, M( rbp, ContextField( offsetof( RunContext, memory ) ) ) );
    a.mov( Width::Q64, r13, M( rbp, ContextField( offsetof( RunContext, to_go ) ) ) );
    a.mov( Width::Q64, r15, M( rbp, ContextField( offsetof( RunContext, run_counts ) ) ) );
    for ( auto [ base, segment ] : { std::pair { r14, offsetof( i8086, es ) }, std::pair { r11, offsetof( i8086, ss ) },
                                     std::pair { r10, offsetof( i8086, ds ) } } )
    {
        a.movzx( base, Width::W16, M( rbx, ContextField( segment ) ) );
        a.shift_imm( Shift::Shl, Width::D32, R( base ), 4 );
    }
    a.jmp( abi::Arguments[ 0 ] );

    a.align( 16 );
    exit_ = a.position();
    a.mov( Width::Q64, M( rbp, ContextField( offsetof( RunContext, to_go ) ) ), r13 );
    a.mov( Width::Q64, M( rbp, ContextField( offsetof( RunContext, record ) ) ), rdx );
    a.alu_imm( Alu::Add, Width::Q64, R( rsp ), abi::FrameRoom );
    for ( size_t i = std::size( abi::Kept ); i-- > 0; )
        a.pop( abi::Kept[ i ] );
    a.ret();

    // No block for cpu.cs:cpu.ip in the table: back to the caller.
    a.align( 16 );
    lookup_miss_ = a.position();
    a.mov_imm( Width::D32, R( rax ), static_cast<uint32_t>( ExitReason::Lookup ) );
    a.mov_imm( Width::D32, R( rdx ), 0 );
    a.bind( a.jmp(), exit_ );

    // Into the block the table has for cpu.cs:cpu.ip, if any. Key 0 (0000:0000) is that of an
    // empty entry, and segment 0 has no blocks.
    a.align( 16 );
    dispatch_ = a.position();
    a.movzx( rax, Width::W16, M( rbx, ContextField( offsetof( i8086, cs ) ) ) );
    a.movzx( rcx, Width::W16, M( rbx, ContextField( offsetof( i8086, ip ) ) ) );
    a.mov( Width::D32, rdx, R( rax ) );
    a.shift_imm( Shift::Shl, Width::D32, R( rdx ), 16 );
    a.alu( Alu::Or, Width::D32, rdx, R( rcx ) );
    a.bind_to_address( a.jcc( E ), lookup_miss_stub() );
    a.shift_imm( Shift::Shl, Width::D32, R( rax ), 4 );
    a.alu( Alu::Add, Width::D32, rax, R( rcx ) );
    a.alu_imm( Alu::And, Width::D32, R( rax ), static_cast<int32_t>( LinearAddressMask ) );
    jump_to_block( a, rax, rdx );

    a.align( 16 );
    shared_end_ = used_ = a.position();
}

void CodeCache::jump_to_block( Assembler & a, Reg linear, Reg key ) const
{
    a.shift_imm( Shift::Shl, Width::D32, R( linear ), 4 ); // 16 bytes an entry
    a.mov_imm64( rdi, reinterpret_cast<uintptr_t>( table_.get() ) );
    a.alu( Alu::Cmp, Width::D32, key, M( rdi, linear, ContextField( offsetof( LookupEntry, key ) ) ) );
    a.bind_to_address( a.jcc( NE ), lookup_miss_stub() );
    a.jmp( M( rdi, linear, ContextField( offsetof( LookupEntry, entry ) ) ) );
}

size_t CodeCache::start_code()
{
    used_ = ( used_ + 15 ) & ~size_t { 15 };
    if ( used_ + LargestBlockCode > Size || blocks_.size() >= UINT32_MAX || run_starts_.size() + LargestBlockRuns > Runs )
        flush();
    return used_;
}

Block * CodeCache::start_block( uint16_t cs, uint16_t ip )
{
    size_t at = start_code();
    return &blocks_.emplace_back( Block { cs, ip, i8086::wrapped_linear( cs, ip ), at, at, at, 0, 0, false, 0 } );
}

void CodeCache::commit( Block * block, size_t code_end )
{
    LookupEntry & e = table_[ block->linear ];
    uint32_t key = Key( block->cs, block->ip );
    assert( 0 != key );
    if ( e.key == key )
        redirect( *table_blocks_[ block->linear ], *block );
    e.key = key;
    e.entry = runnable() + block->entry;
    table_blocks_[ block->linear ] = block;
    used_ = code_end;
}

void CodeCache::abandon( Block * block )
{
    if ( !blocks_.empty() && &blocks_.back() == block )
        blocks_.pop_back();
}

void CodeCache::link( const ChainedExit & exit, const Block & to )
{
    patch_jump( exit.jump_displacement, exit.from == &to ? to.checked_entry : to.entry );
}

void CodeCache::patch_jump( size_t displacement, size_t target )
{
    int32_t rel = 0;
    if ( Rel32( runnable() + displacement, runnable() + target, rel ) )
        std::memcpy( code_.writable() + displacement, &rel, sizeof rel );
}

// Chains into the old block then reach the new one.
void CodeCache::redirect( const Block & from, const Block & to )
{
    Assembler patch( code_.writable() + from.entry, 5, runnable() + from.entry );
    patch.bind_to_address( patch.jmp(), runnable() + to.entry );
}

uint32_t CodeCache::new_run( const std::vector<std::pair<uint8_t, uint32_t>> & opcodes )
{
    run_starts_.push_back( static_cast<uint32_t>( run_opcodes_.size() ) );
    run_opcodes_.insert( run_opcodes_.end(), opcodes.begin(), opcodes.end() );
    return static_cast<uint32_t>( run_starts_.size() - 1 );
}

void CodeCache::settle_counts( uint64_t * counts )
{
    for ( size_t run = 0; run < run_starts_.size(); run++ )
    {
        uint64_t times = run_counts_[ run ];
        if ( 0 == times )
            continue;
        run_counts_[ run ] = 0;
        size_t end = run + 1 < run_starts_.size() ? run_starts_[ run + 1 ] : run_opcodes_.size();
        for ( size_t i = run_starts_[ run ]; i < end; i++ )
        {
            counts[ run_opcodes_[ i ].first ] += times * run_opcodes_[ i ].second;
            settled_ += times * run_opcodes_[ i ].second;
        }
    }
}

void CodeCache::flush()
{
    settle_counts( opcode_usage );
    run_starts_.clear();
    run_opcodes_.clear();
    std::memset( static_cast<void *>( table_.get() ), 0, TableEntries * sizeof( LookupEntry ) );
    blocks_.clear();
    exits_.clear();
    used_ = shared_end_;
    generation_++;
}
} // namespace translator
