#pragma once
// What the block translator's parts share: where translated code finds the registers, flags and
// address mask in `cpu`, and BlockWriter, which writes one block (or its careful copy) into the cache.
// Its members are defined by subject: the block's frame, checks and exits in block_writer.cxx,
// the arithmetic in arithmetic_writer.cxx, the transfers of control in transfer_writer.cxx, and
// strings, FLAGS and ports in data_writer.cxx.

#include "cpu/translator/code_cache.hxx"
#include "cpu/translator/host_abi.hxx"
#include "cpu/translator/instruction_decoder.hxx"
#include "cpu/translator/x64_assembler.hxx"

#include "cpu/execute.hxx"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace translator
{
using namespace x64;

constexpr int32_t Field( size_t offset ) { return static_cast<int32_t>( offset ); }

inline int32_t WordRegister( uint8_t n )
{
    static constexpr size_t offsets[ 8 ] = { offsetof( i8086, ax ), offsetof( i8086, cx ), offsetof( i8086, dx ),
                                             offsetof( i8086, bx ), offsetof( i8086, sp ), offsetof( i8086, bp ),
                                             offsetof( i8086, si ), offsetof( i8086, di ) };
    return Field( offsets[ n & 7 ] );
}

// AL, CL, DL, BL are the low bytes of AX-BX, AH-BH their high bytes.
inline int32_t ByteRegister( uint8_t n ) { return WordRegister( n & 3 ) + ( n >> 2 ); }

inline int32_t SegmentRegister( uint8_t n )
{
    static constexpr size_t offsets[ 4 ] = { offsetof( i8086, es ), offsetof( i8086, cs ), offsetof( i8086, ss ),
                                             offsetof( i8086, ds ) };
    return Field( offsets[ n & 3 ] );
}

inline constexpr int32_t CarryFlag = Field( offsetof( i8086, fCarry ) );
inline constexpr int32_t ParityFlag = Field( offsetof( i8086, fParityEven ) );
inline constexpr int32_t AuxCarryFlag = Field( offsetof( i8086, fAuxCarry ) );
inline constexpr int32_t ZeroFlag = Field( offsetof( i8086, fZero ) );
inline constexpr int32_t SignFlag = Field( offsetof( i8086, fSign ) );
inline constexpr int32_t OverflowFlag = Field( offsetof( i8086, fOverflow ) );
inline constexpr int32_t InstructionPointer = Field( offsetof( i8086, ip ) );
inline constexpr int32_t CodeSegmentRegister = Field( offsetof( i8086, cs ) );
inline constexpr int32_t StackPointer = Field( offsetof( i8086, sp ) );
inline constexpr int32_t FlagsWord = Field( offsetof( i8086, flags ) );
inline constexpr int32_t LinearMask = Field( offsetof( i8086, linear_mask ) );

// Each flag of `cpu` with its bit in the FLAGS word.
struct FlagBit
{
    int32_t field;
    uint16_t bit;
};
inline constexpr FlagBit FlagBits[ 9 ] = {
    { CarryFlag, FlagCarry },
    { ParityFlag, FlagParity },
    { AuxCarryFlag, FlagAuxCarry },
    { ZeroFlag, FlagZero },
    { SignFlag, FlagSign },
    { Field( offsetof( i8086, fTrap ) ), FlagTrap },
    { Field( offsetof( i8086, fInterrupt ) ), FlagInterrupt },
    { Field( offsetof( i8086, fDirection ) ), FlagDirection },
    { OverflowFlag, FlagOverflow },
};

// The position of a FLAGS bit, for BT and shifts.
inline uint8_t PositionOf( uint16_t bit ) { return static_cast<uint8_t>( std::countr_zero( bit ) ); }

// Where translated code keeps segment * 16 of ES, SS and DS (CS is the block's own).
inline Reg SegmentBase( uint8_t segment )
{
    static constexpr Reg bases[ 4 ] = { r14, NoReg, r11, r10 };
    return bases[ segment & 3 ];
}

inline Width W( bool wide ) { return wide ? Width::W16 : Width::B8; }

// Back to the caller of translated code with a reason and the record it concerns.
void ReturnToCaller( Assembler & a, const CodeCache & cache, ExitReason why, const void * record = nullptr );

inline Operand Register( bool wide, uint8_t n ) { return M( rbx, wide ? WordRegister( n ) : ByteRegister( n ) ); }

class BlockWriter
{
public:
    // Writes at code_start; a careful copy of the block when `careful`.
    BlockWriter( CodeCache & cache, CpuModel model, Block & block, std::vector<Instruction> instructions, uint32_t length,
                 size_t code_start, bool careful )
        : cache_( cache ),
          model_( model ),
          block_( block ),
          insns_( std::move( instructions ) ),
          length_( length ),
          code_start_( code_start ),
          careful_( careful ),
          a_( cache.writable() + code_start, CodeCache::LargestBlockCode, cache.runnable() + code_start ),
          budget_jumps_( insns_.size() )
    {}

    // Writes the whole block; false when it did not fit. Returns its entry.
    bool write( size_t & entry );
    size_t code_end() const { return code_start_ + a_.position(); }

private:
    void plan_flags();
    void product_flags( const Instruction & d );
    void entry_checks( size_t copy_at );
    void compare_budget();
    void instruction( const Instruction & d );
    // Where the instruction's flags go once its host instruction has set them.
    void flags_set( const Instruction & d );
    void store_flags( uint8_t mask );
    void load_carry();
    Cond condition( uint8_t cc );

    // A byte or word into a scratch register, zero-extended: a partial write would wait for
    // whatever last wrote the whole register.
    void load( Width w, Reg r, Operand src )
    {
        if ( Width::B8 == w || Width::W16 == w )
            a_.movzx( r, w, src );
        else
            a_.mov( w, r, src );
    }
    void leave_if( Cond c ) { leave_jumps_.push_back( { current_, a_.jcc( c ) } ); }
    void effective_address( const Instruction & d );
    Operand rm_operand( const Instruction & d, bool store, bool word_wraps = false );
    void linear_address( Reg r, uint8_t segment );
    void wrap_linear( Reg r );
    void segment_written( uint8_t segment );
    void leave_if_reaches( Reg linear, uint32_t start, uint32_t length );
    void guard_store( Reg linear );
    void stack_pointer();
    void push( Reg value );
    void pop( Reg value );
    std::array<Operand, 3> stack_room( unsigned words, uint32_t kept_start = 0, uint32_t kept_length = 0 );
    void stack_words( std::initializer_list<Reg> values );

    // A Jcc's branch leaves the block from code after the block's own.
    struct SideExit
    {
        size_t jump;
        uint8_t flags; // still to store
        size_t executed;
        uint16_t target_ip;
        uint32_t extra_cycles;
    };

    void count_and_cycles( size_t executed, uint32_t extra_cycles );
    uint32_t new_run( size_t executed );
    void exit_to( uint16_t target_ip, uint32_t extra_cycles = 0 );
    void chained_exit( uint16_t target_ip );
    void side_exits();
    void back_to_start( const SideExit & e );
    void exit_dynamic( Reg target );
    void exit_far( uint16_t target_cs, uint16_t target_ip );
    void exit_far_dynamic( Reg segment, Reg offset, uint32_t extra_cycles = 0 );
    void leave_stubs();

    void alu( const Instruction & d );
    void math_group( const Instruction & d );
    void divide( const Instruction & d, bool is_signed );
    void loop( const Instruction & d );
    void word_group( const Instruction & d );
    void far_call( const Instruction & d );
    void far_return( const Instruction & d );
    void interrupt( const Instruction & d );
    void host_trap( const Instruction & d );
    void iret();
    void string( const Instruction & d );
    void string_address( Reg r, uint8_t index_register, uint8_t segment, bool wide );
    void even_string_indexes( const Instruction & d );
    void call_out( uintptr_t function );
    void shift_called( const Instruction & d );
    void imul_immediate( const Instruction & d );
    void leave_frame();
    void enter_frame( const Instruction & d );
    Reg stack_block( int32_t from_sp );
    void push_all();
    void pop_all();
    void shift_by_count( const Instruction & d, Operand rm );
    void host_shift( const Instruction & d, Operand rm );
    void host_rotate( const Instruction & d, Operand rm );
    void build_flags( Reg scratch );
    void take_flags( Reg word );
    void push_flags();
    void pop_flags();
    void port( const Instruction & d );

    CodeCache & cache_;
    CpuModel model_;
    Block & block_;
    std::vector<Instruction> insns_;
    uint32_t length_;
    size_t code_start_;
    bool careful_;
    Assembler a_;
    std::vector<std::pair<size_t, size_t>> leave_jumps_; // each instruction's jumps to its way out
    std::vector<size_t> budget_jumps_;                   // careful copy: to the stop before each instruction
    std::vector<uint8_t> store_masks_;
    std::vector<uint8_t> live_after_; // the flags a later instruction or the block's end may read
    uint8_t live_at_start_ = AllFlags;
    std::vector<bool> recompute_product_flags_; // its way out sets the flags of the MUL before it
    std::vector<uint32_t> cycles_before_;
    size_t current_ = 0;
    uint8_t pending_flags_ = 0; // not stored yet: the Jcc after the instruction reads the host's
    bool fused_ = false;        // the Jcc tests the host's condition codes
    std::vector<SideExit> side_exits_;
    bool sp_in_rdi_ = false; // rdi holds SP, known even
    std::vector<size_t> changed_jumps_;
    static constexpr uint32_t NoRun = UINT32_MAX;
    std::vector<uint32_t> run_after_;                       // the run of each number of instructions
    std::array<uint32_t, 256> tally_ {};                    // new_run: each opcode's units in the first
    size_t tallied_ = 0;                                    // this many instructions,
    std::vector<uint8_t> tallied_opcodes_;                  // the opcodes among them
    std::vector<std::pair<uint8_t, uint32_t>> run_opcodes_; // and those with their counts
    size_t no_budget_jump_ = 0;
    size_t checked_at_ = 0, body_at_ = 0; // positions: past the check of the bytes, of the budget
};
} // namespace translator
