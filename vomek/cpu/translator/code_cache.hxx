#pragma once
// Translated blocks and the code they run as: a block is 8086 (or 80286) code from one CS:IP on
// to its first transfer of control other than a Jcc, or to an instruction left to the reference
// loop (a Jcc leaves the block only where its jump is taken); the cache holds one model's blocks
// at a time. It is turned into x86-64 code that works on `cpu` and `memory` directly. A block
// checks on entry that its bytes are still those it was made from and that the cycle budget
// cannot run out before its last instruction; otherwise it returns, and the caller translates
// again or runs its careful copy. Exits to a known CS:IP jump straight into the next block once
// it exists.

#include "cpu/i8086.hxx"
#include "cpu/translator/x64_assembler.hxx"
#include "host/executable_memory.hxx"

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

namespace translator
{
// Why translated code returned to its caller.
enum class ExitReason : uint32_t
{
    Lookup,      // cpu.ip names the next instruction; no block was found for it
    Link,        // the same, from an exit that asks to be joined to the next block
    Changed,     // the entered block's bytes differ from those it was made from
    NoBudget,    // the budget could run out inside the block (its careful copy can run it)
    BudgetSpent, // from a careful copy: the budget is spent before cpu.ip
    Interpret,   // the next instruction is one for the reference loop
};

struct Block;

// An exit to a constant IP, whose jump is joined to the next block on first use. The CS is the
// block's own or, after a far transfer, the one the exit stored in cpu.cs before it.
struct ChainedExit
{
    size_t jump_displacement; // position in the cache of the jump's rel32
    uint16_t target_ip;
    const Block * from;
};

struct Block
{
    uint16_t cs;
    uint16_t ip;
    uint32_t linear;
    size_t code_start;     // position in the cache where its code begins
    size_t entry;          // and where it is entered
    size_t checked_entry;  // past the check of its bytes: where it jumps to itself
    size_t careful_entry;  // of its careful copy, made when a budget first ends inside it; 0: none
    size_t no_budget_jump; // position of the rel32 of its budget test's jump, which then goes there
    bool interpret;        // no translation: its first instruction is for the reference loop
    uint8_t first_byte;    // of an interpret block, when it was made
};

// What translated code is entered with and leaves through (CodeCache::run).
struct RunContext
{
    int64_t to_go;       // cycles spent - budget, as in the loops
    const void * record; // the ChainedExit or Block the exit concerns
    i8086 * processor;
    uint8_t * memory;
    uint64_t * run_counts; // the cache's, one per run of instructions
};

// The table's key of cs:ip; 0 for none (no block is made in segment 0).
inline uint32_t Key( uint16_t cs, uint16_t ip ) { return static_cast<uint32_t>( cs ) << 16 | ip; }

struct LookupEntry
{
    uint32_t key; // Key( CS, IP )
    uint32_t unused;
    uintptr_t entry; // the block's entry, as run
};

class CodeCache
{
public:
    static constexpr size_t Size = 64u << 20;
    // Room one block's code always fits into.
    static constexpr size_t LargestBlockCode = 64u << 10;
    static constexpr uint32_t Runs = 1u << 20;
    // Runs one block can have at most (an exit, a hand-over and a budget stop per instruction).
    static constexpr uint32_t LargestBlockRuns = 256;

    // Maps the memory and writes the shared code; false when the host gives no executable memory.
    bool open();
    bool is_open() const { return code_.mapped() && table_ && table_blocks_ && run_counts_; }

    // Runs translated code from `entry` until it exits; returns why.
    ExitReason run( uintptr_t entry, RunContext & context ) const
    {
        auto enter = reinterpret_cast<uint32_t ( * )( uintptr_t, RunContext * )>( runnable() + enter_ );
        return static_cast<ExitReason>( enter( entry, &context ) );
    }

    // The block made for cs:ip, if any.
    Block * find( uint16_t cs, uint16_t ip ) const
    {
        uint32_t linear = i8086::wrapped_linear( cs, ip );
        uint32_t key = Key( cs, ip );
        return 0 != key && table_[ linear ].key == key ? table_blocks_[ linear ] : nullptr;
    }
    // A new block for cs:ip, with room for LargestBlockCode bytes of code from its code_start;
    // flushes everything first when the room is short. Then either commit or abandon it.
    Block * start_block( uint16_t cs, uint16_t ip );
    // Room for LargestBlockCode bytes of code that belong to no new block (a careful copy); may
    // flush too. Then claim what was written.
    size_t start_code();
    void claim_code( size_t code_end ) { used_ = code_end; }
    uint8_t * writable() const { return code_.writable(); }
    uintptr_t runnable() const { return code_.runnable(); }
    // Makes a written block the one for its CS:IP; an earlier one now jumps to it.
    void commit( Block * block, size_t code_end );
    void abandon( Block * block );
    ChainedExit * new_exit() { return &exits_.emplace_back(); }

    // Opcode counts: each way out of a block adds 1 to the counter of the run of instructions it
    // leaves after, and settle_counts adds counter x opcodes of each run to `counts` (opcode_usage).
    // A run gets its counter here: the index the code adds 1 at, from run_counts().
    uint32_t new_run( const std::vector<std::pair<uint8_t, uint32_t>> & opcodes );
    uint64_t * run_counts() const { return run_counts_.get(); }
    void settle_counts( uint64_t * counts );
    // All the opcodes settle_counts has added so far.
    uint64_t settled() const { return settled_; }
    // Joins an exit's jump to a block's entry; a block that jumps to itself skips the check of
    // its bytes, which its own stores cannot change without leaving it.
    void link( const ChainedExit & exit, const Block & to );
    // Makes a replaced block's entry jump to its replacement.
    void redirect( const Block & from, const Block & to );
    // Points the jump whose rel32 is at `displacement` (a position) to position `target`.
    void patch_jump( size_t displacement, size_t target );

    // Shared code every block jumps to.
    uintptr_t exit_stub() const { return runnable() + exit_; }               // eax = reason, rdx = record
    uintptr_t lookup_miss_stub() const { return runnable() + lookup_miss_; } // no block for cpu.cs:cpu.ip
    size_t dispatch() const { return dispatch_; }                            // to run from cpu.cs:cpu.ip (a position)

    // Jumps to the block the table has at `linear` (a linear address; the register is changed)
    // when its key is `key`, else to the lookup-miss stub. Uses rdi.
    void jump_to_block( x64::Assembler & a, x64::Reg linear, x64::Reg key ) const;
    // Drops every block (its counts settled into opcode_usage); the shared code stays.
    void flush();
    // Counts the flushes: a block or exit from before one is gone.
    uint64_t generation() const { return generation_; }

private:
    void write_shared_code();

    ExecutableMemory code_;
    // Zeroed by the host as calloc gets them (large and fresh, their pages are touched only when
    // used), which value-initialized arrays would write through at every start.
    struct Free
    {
        void operator()( void * p ) const { std::free( p ); }
    };
    template <typename T> using Zeroed = std::unique_ptr<T[], Free>;
    template <typename T> static Zeroed<T> zeroed( size_t n )
    {
        return Zeroed<T>( static_cast<T *>( std::calloc( n, sizeof( T ) ) ) );
    }

    Zeroed<LookupEntry> table_;
    Zeroed<Block *> table_blocks_; // the block of each table entry
    std::deque<Block> blocks_;
    std::deque<ChainedExit> exits_;
    Zeroed<uint64_t> run_counts_;
    std::vector<uint32_t> run_starts_;                      // of each run's opcodes in run_opcodes_
    std::vector<std::pair<uint8_t, uint32_t>> run_opcodes_; // opcode, times in the run
    uint64_t generation_ = 0;
    uint64_t settled_ = 0;
    size_t shared_end_ = 0;
    size_t used_ = 0;
    size_t enter_ = 0, exit_ = 0, dispatch_ = 0, lookup_miss_ = 0;
};

// Translates the block at cs:ip for the model; null in segment 0 or when the cache has no room. A block whose first
// instruction is not translated is an `interpret` one, whose code hands it to the reference loop.
// With max_instructions 1 every block holds one instruction (the conformance vectors use that).
Block * Translate( CodeCache & cache, CpuModel model, uint16_t cs, uint16_t ip, unsigned max_instructions );
// Makes the block's careful copy, which tests the budget before every instruction and leaves
// with BudgetSpent where it is spent; it is entered right after the block's own checks passed.
// False when it cannot be made (the cache was flushed: `block` is gone).
bool TranslateCareful( CodeCache & cache, CpuModel model, Block & block, unsigned max_instructions );
} // namespace translator
