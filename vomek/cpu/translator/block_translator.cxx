// Turns a run of decoded 8086 instructions into host code. The 8086 registers and flags stay in
// `cpu`, where the rest of the emulator reads them, and the host works on them in place: most
// instructions become the same host instruction on the field, whose condition codes give the
// flags (an x86-64 sets CF, PF, AF, ZF, SF and OF of these operations as an 8086 does). Only the
// flags a later instruction of the block could read, or that leave it (through a taken Jcc or at
// its end), are stored.
// Whatever the host code cannot do exactly (a word at offset FFFFh of the ALU forms, an odd SP,
// a store into the block's own bytes, a divide error) hands the instruction to the reference loop
// before it has changed anything.

#include "cpu/translator/code_cache.hxx"
#include "cpu/translator/instruction_decoder.hxx"
#include "cpu/translator/x64_assembler.hxx"

#include "cpu/execute.hxx"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace translator
{
using namespace x64;

namespace
{
constexpr unsigned LongestBlockBytes = 96;

int32_t Field( size_t offset ) { return static_cast<int32_t>( offset ); }

int32_t WordRegister( uint8_t n )
{
    static constexpr size_t offsets[ 8 ] = { offsetof( i8086, ax ), offsetof( i8086, cx ), offsetof( i8086, dx ),
                                             offsetof( i8086, bx ), offsetof( i8086, sp ), offsetof( i8086, bp ),
                                             offsetof( i8086, si ), offsetof( i8086, di ) };
    return Field( offsets[ n & 7 ] );
}

// AL, CL, DL, BL are the low bytes of AX-BX, AH-BH their high bytes.
int32_t ByteRegister( uint8_t n ) { return WordRegister( n & 3 ) + ( n >> 2 ); }

int32_t SegmentRegister( uint8_t n )
{
    static constexpr size_t offsets[ 4 ] = { offsetof( i8086, es ), offsetof( i8086, cs ), offsetof( i8086, ss ),
                                             offsetof( i8086, ds ) };
    return Field( offsets[ n & 3 ] );
}

const int32_t CarryFlag = Field( offsetof( i8086, fCarry ) );
const int32_t ParityFlag = Field( offsetof( i8086, fParityEven ) );
const int32_t AuxCarryFlag = Field( offsetof( i8086, fAuxCarry ) );
const int32_t ZeroFlag = Field( offsetof( i8086, fZero ) );
const int32_t SignFlag = Field( offsetof( i8086, fSign ) );
const int32_t OverflowFlag = Field( offsetof( i8086, fOverflow ) );
const int32_t InstructionPointer = Field( offsetof( i8086, ip ) );
const int32_t CodeSegmentRegister = Field( offsetof( i8086, cs ) );
const int32_t StackPointer = Field( offsetof( i8086, sp ) );
const int32_t FlagsWord = Field( offsetof( i8086, flags ) );

// Each flag of `cpu` with its bit in the FLAGS word.
struct FlagBit
{
    int32_t field;
    uint16_t bit;
};
const FlagBit FlagBits[ 9 ] = {
    { CarryFlag, FlagCarry }, { ParityFlag, FlagParity }, { AuxCarryFlag, FlagAuxCarry },
    { ZeroFlag, FlagZero }, { SignFlag, FlagSign }, { Field( offsetof( i8086, fTrap ) ), FlagTrap },
    { Field( offsetof( i8086, fInterrupt ) ), FlagInterrupt }, { Field( offsetof( i8086, fDirection ) ), FlagDirection },
    { OverflowFlag, FlagOverflow },
};

// The position of a FLAGS bit, for BT and shifts.
uint8_t PositionOf( uint16_t bit ) { return static_cast<uint8_t>( std::countr_zero( bit ) ); }

// Where translated code keeps segment * 16 of ES, SS and DS (CS is the block's own).
Reg SegmentBase( uint8_t segment )
{
    static constexpr Reg bases[ 4 ] = { r14, NoReg, r11, r10 };
    return bases[ segment & 3 ];
}

Width W( bool wide ) { return wide ? Width::W16 : Width::B8; }

// Back to the caller of translated code with a reason and the record it concerns.
void ReturnToCaller( Assembler & a, const CodeCache & cache, ExitReason why, const void * record = nullptr )
{
    a.mov_imm( Width::D32, R( rax ), static_cast<uint32_t>( why ) );
    if ( record )
        a.mov_imm64( rdx, reinterpret_cast<uintptr_t>( record ) );
    else
        a.mov_imm( Width::D32, R( rdx ), 0 );
    a.bind_to_address( a.jmp(), cache.exit_stub() );
}

Operand Register( bool wide, uint8_t n ) { return M( rbx, wide ? WordRegister( n ) : ByteRegister( n ) ); }

bool IsProduct( const Instruction & d ) { return Kind::MathGroup == d.kind && ( 4 == d.reg() || 5 == d.reg() ); }

// Whether the instruction writes SP other than as a push or pop does.
bool WritesStackPointer( const Instruction & d )
{
    constexpr uint8_t SP = 4;
    bool rm_is_sp = d.wide && !d.memory && SP == d.rm();
    bool reg_is_sp = d.wide && SP == d.reg();
    switch ( d.kind )
    {
        case Kind::AluRm:
            return 7 != ( d.opcode >> 3 ) && ( ( d.opcode & 2 ) ? reg_is_sp : rm_is_sp );
        case Kind::AluRmImm: return 7 != d.reg() && rm_is_sp;
        case Kind::IncReg: case Kind::DecReg: case Kind::PopReg: case Kind::MovRegImm:
            return SP == ( d.opcode & 7 ) && ( Kind::MovRegImm != d.kind || d.opcode >= 0xB8 );
        case Kind::XchgAx: return 0x94 == d.opcode;
        case Kind::XchgRm: return reg_is_sp || rm_is_sp;
        case Kind::MovRm: return ( d.opcode & 2 ) ? reg_is_sp : rm_is_sp;
        case Kind::Lea: case Kind::FarPointer: return SP == d.reg();
        case Kind::MovSegRm: return !d.memory && SP == d.rm();
        case Kind::MathGroup: return ( 2 == d.reg() || 3 == d.reg() ) && rm_is_sp;
        case Kind::ShiftOnce: case Kind::ShiftCalled: case Kind::MovRmImm: return rm_is_sp;
        case Kind::WordGroup: return d.reg() < 2 && !d.memory && SP == d.rm();
        case Kind::Ret: case Kind::RetFar: case Kind::Iret: return true;
        case Kind::FarCall: case Kind::FarJmp: case Kind::Interrupt: // their pushes keep rdi
        case Kind::AluAccImm: case Kind::PushReg: case Kind::PushSeg: case Kind::PopSeg: case Kind::Jcc:
        case Kind::TestRm: case Kind::TestAccImm: case Kind::MovRmSeg: case Kind::Nop: case Kind::Cbw:
        case Kind::Cwd: case Kind::MovAccMoffs: case Kind::Xlat: case Kind::Loop: case Kind::CallNear:
        case Kind::JmpNear: case Kind::FlagOp: case Kind::IncDecRm8: case Kind::String: case Kind::RepString:
        case Kind::PushFlags: case Kind::PopFlags: case Kind::DecimalAdjust: case Kind::PortIn: case Kind::PortOut:
            return false;
    }
    return true;
}

class BlockWriter
{
public:
    // Writes at code_start; a careful copy of the block when `careful`.
    BlockWriter( CodeCache & cache, Block & block, std::vector<Instruction> instructions, uint32_t length,
                 size_t code_start, bool careful )
        : cache_( cache ), block_( block ), insns_( std::move( instructions ) ), length_( length ),
          code_start_( code_start ), careful_( careful ),
          a_( cache.writable() + code_start, CodeCache::LargestBlockCode, cache.runnable() + code_start ),
          leave_jumps_( insns_.size() ), budget_jumps_( insns_.size() )
    {
    }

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
    void leave_if( Cond c ) { leave_jumps_[ current_ ].push_back( a_.jcc( c ) ); }
    void effective_address( const Instruction & d );
    Operand rm_operand( const Instruction & d, bool store, bool word_wraps = false );
    void linear_address( Reg r, uint8_t segment );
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
    void call_out( uintptr_t function );
    void shift_called( const Instruction & d );
    void shift_by_cl( const Instruction & d, Operand rm );
    void host_shift( const Instruction & d, Operand rm );
    void host_rotate( const Instruction & d, Operand rm );
    void build_flags( Reg scratch );
    void take_flags( Reg word );
    void push_flags();
    void pop_flags();
    void port( const Instruction & d );

    CodeCache & cache_;
    Block & block_;
    std::vector<Instruction> insns_;
    uint32_t length_;
    size_t code_start_;
    bool careful_;
    Assembler a_;
    std::vector<std::vector<size_t>> leave_jumps_;
    std::vector<size_t> budget_jumps_; // careful copy: to the stop before each instruction
    std::vector<uint8_t> store_masks_;
    std::vector<uint8_t> live_after_; // the flags a later instruction or the block's end may read
    uint8_t live_at_start_ = AllFlags;
    std::vector<bool> recompute_product_flags_; // its way out sets the flags of the MUL before it
    std::vector<uint32_t> cycles_before_;
    size_t current_ = 0;
    uint8_t pending_flags_ = 0; // not stored yet: the Jcc after the instruction reads the host's
    bool fused_ = false;        // the Jcc tests the host's condition codes
    std::vector<SideExit> side_exits_;
    bool sp_in_rdi_ = false;    // rdi holds SP, known even
    std::vector<size_t> changed_jumps_;
    static constexpr uint32_t NoRun = UINT32_MAX;
    std::vector<uint32_t> run_after_;                       // the run of each number of instructions
    std::vector<uint8_t> counted_;                          // new_run: the units run
    std::vector<std::pair<uint8_t, uint32_t>> run_opcodes_; // and their counts
    size_t no_budget_jump_ = 0;
    size_t checked_at_ = 0, body_at_ = 0; // positions: past the check of the bytes, of the budget
};

bool BlockWriter::write( size_t & entry )
{
    plan_flags();
    cycles_before_.assign( insns_.size() + 1, 0 );
    run_after_.assign( insns_.size() + 1, NoRun );
    for ( size_t i = 0; i < insns_.size(); i++ )
        cycles_before_[ i + 1 ] = cycles_before_[ i ] + insns_[ i ].cycles;

    if ( careful_ )
        entry = code_start_ + a_.position();
    else
    {
        // The 8086 bytes the block was made from, then its entry.
        size_t copy_at = a_.position();
        for ( uint32_t i = 0; i < length_; i++ )
            a_.byte( memory[ block_.linear + i ] );
        a_.align( 16 );
        entry = code_start_ + a_.position();
        entry_checks( copy_at );
    }

    for ( current_ = 0; current_ < insns_.size(); current_++ )
    {
        if ( careful_ )
        {
            a_.alu_imm( Alu::Cmp, Width::Q64, R( r13 ), -static_cast<int32_t>( cycles_before_[ current_ ] ) );
            budget_jumps_[ current_ ] = a_.jcc( GE );
        }
        instruction( insns_[ current_ ] );
        if ( WritesStackPointer( insns_[ current_ ] ) )
            sp_in_rdi_ = false;
    }
    if ( !insns_.back().ends_block )
        exit_to( insns_.back().next_ip );

    side_exits();
    leave_stubs();
    if ( !careful_ )
    {
        for ( size_t j : changed_jumps_ )
            a_.bind( j, a_.position() );
        a_.mov_imm( Width::W16, M( rbx, InstructionPointer ), block_.ip );
        ReturnToCaller( a_, cache_, ExitReason::Changed, &block_ );
        a_.bind( no_budget_jump_, a_.position() );
        a_.mov_imm( Width::W16, M( rbx, InstructionPointer ), block_.ip );
        ReturnToCaller( a_, cache_, ExitReason::NoBudget, &block_ );
    }
    return a_.fits();
}

// Which flags each instruction must store: those a later one reads, or that leave the block
// (at its end, or where an instruction may hand itself to the reference loop, or anywhere in a
// careful copy) before another instruction writes them.
//
// The flags of a MUL or IMUL right before an instruction that may hand itself over need not be
// stored for that: its way out computes them again from AX and DX, which still hold the product
// there (a divide after a multiply, the usual case).
void BlockWriter::plan_flags()
{
    store_masks_.assign( insns_.size(), 0 );
    live_after_.assign( insns_.size(), 0 );
    recompute_product_flags_.assign( insns_.size(), false );
    uint8_t live = AllFlags;
    for ( size_t i = insns_.size(); i-- > 0; )
    {
        const Instruction & d = insns_[ i ];
        live_after_[ i ] = live;
        store_masks_[ i ] = d.writes & live;
        live = static_cast<uint8_t>( ( live & ~d.writes ) | d.reads );
        if ( careful_ || Kind::Jcc == d.kind ) // a branch leaves with every flag
            live = AllFlags;
        else if ( d.may_leave )
        {
            bool after_product = i > 0 && IsProduct( insns_[ i - 1 ] );
            recompute_product_flags_[ i ] = after_product;
            live = after_product ? static_cast<uint8_t>( live | ( AllFlags & ~insns_[ i - 1 ].writes ) ) : AllFlags;
        }
    }
    live_at_start_ = live;
}

// The flags MUL or IMUL `d` set, from the AX and DX it left.
void BlockWriter::product_flags( const Instruction & d )
{
    bool is_signed = 5 == d.reg();
    if ( !is_signed )
        a_.alu_imm( Alu::Cmp, W( d.wide ), d.wide ? Register( true, 2 ) : Register( false, 4 ), 0 ); // DX or AH
    else
    {
        // The product fits when DX:AX (or AX) is the sign extension of AX (or AL).
        a_.movsx( rax, W( d.wide ), Register( d.wide, 0 ) );
        if ( d.wide )
        {
            a_.shift_imm( Shift::Sar, Width::D32, R( rax ), 16 );
            a_.alu( Alu::Cmp, Width::W16, rax, Register( true, 2 ) );
        }
        else
            a_.alu( Alu::Cmp, Width::W16, rax, Register( true, 0 ) );
    }
    a_.setcc( NE, M( rbx, CarryFlag ) );
    a_.setcc( NE, M( rbx, OverflowFlag ) );
    a_.movzx( rax, Width::W16, Register( true, 0 ) );
    a_.test( Width::W16, R( rax ), rax );
    a_.setcc( P, M( rbx, ParityFlag ) );
    a_.setcc( E, M( rbx, ZeroFlag ) );
    if ( !d.wide && !is_signed )
        a_.test( Width::B8, R( rax ), rax );
    a_.setcc( S, M( rbx, SignFlag ) );
}

// The bytes are unchanged and the budget lasts to the last instruction. The run state needs no
// test: only the reference loop, host calls and other threads set it, and the caller tests it
// before it enters a block.
void BlockWriter::entry_checks( size_t copy_at )
{
    Width w = length_ >= 8 ? Width::Q64 : length_ >= 4 ? Width::D32 : length_ >= 2 ? Width::W16 : Width::B8;
    uint32_t chunk = Width::Q64 == w ? 8 : Width::D32 == w ? 4 : Width::W16 == w ? 2 : 1;
    std::vector<uint32_t> offsets;
    for ( uint32_t at = 0; at + chunk <= length_; at += chunk )
        offsets.push_back( at );
    if ( 0 != length_ % chunk )
        offsets.push_back( length_ - chunk );
    for ( uint32_t at : offsets )
    {
        load( w, rax, M( r12, static_cast<int32_t>( block_.linear + at ) ) );
        a_.alu( Alu::Cmp, w, rax, Rip( a_.run_address( copy_at + at ) ) );
        changed_jumps_.push_back( a_.jcc( NE ) );
    }
    checked_at_ = a_.position();
    block_.checked_entry = code_start_ + checked_at_;
    compare_budget();
    no_budget_jump_ = a_.jcc( GE );
    block_.no_budget_jump = code_start_ + no_budget_jump_;
    body_at_ = a_.position();
}

// Sets the host's condition codes to tell whether the budget lasts to the last instruction (L)
// or not (GE).
void BlockWriter::compare_budget()
{
    a_.alu_imm( Alu::Cmp, Width::Q64, R( r13 ), -static_cast<int32_t>( cycles_before_[ insns_.size() - 1 ] ) );
}

void BlockWriter::store_flags( uint8_t mask )
{
    if ( mask & FlagA )
        a_.lahf(); // AF is in bit 4 of AH; no setcc reads it
    if ( mask & FlagC )
        a_.setcc( B, M( rbx, CarryFlag ) );
    if ( mask & FlagP )
        a_.setcc( P, M( rbx, ParityFlag ) );
    if ( mask & FlagZ )
        a_.setcc( E, M( rbx, ZeroFlag ) );
    if ( mask & FlagS )
        a_.setcc( S, M( rbx, SignFlag ) );
    if ( mask & FlagO )
        a_.setcc( O, M( rbx, OverflowFlag ) );
    if ( mask & FlagA )
    {
        a_.bt_imm( Width::D32, R( rax ), 12 );
        a_.setcc( B, M( rbx, AuxCarryFlag ) );
    }
}

void BlockWriter::flags_set( const Instruction & d )
{
    uint8_t mask = store_masks_[ current_ ];
    bool jcc_follows = !careful_ && current_ + 1 < insns_.size() && Kind::Jcc == insns_[ current_ + 1 ].kind &&
                       0 == ( insns_[ current_ + 1 ].reads & ~d.writes );
    if ( jcc_follows )
    {
        pending_flags_ = mask;
        fused_ = true;
    }
    else
        store_flags( mask );
}

// CF into the host's, for ADC, SBB, RCL and RCR.
void BlockWriter::load_carry()
{
    a_.movzx( rax, Width::B8, M( rbx, CarryFlag ) );
    a_.alu_imm( Alu::Add, Width::B8, R( rax ), -1 ); // 1 + FFh carries, 0 + FFh does not
}

// The host condition for 8086 condition `cc` (the low nibble of a Jcc): the host's own when the
// instruction before set the flags it reads, else built from the stored flags.
Cond BlockWriter::condition( uint8_t cc )
{
    if ( fused_ )
        return static_cast<Cond>( cc );
    bool negated = cc & 1;
    switch ( cc & 0xE )
    {
        case O: a_.alu_imm( Alu::Cmp, Width::B8, M( rbx, OverflowFlag ), 0 ); break;
        case B: a_.alu_imm( Alu::Cmp, Width::B8, M( rbx, CarryFlag ), 0 ); break;
        case E: a_.alu_imm( Alu::Cmp, Width::B8, M( rbx, ZeroFlag ), 0 ); break;
        case S: a_.alu_imm( Alu::Cmp, Width::B8, M( rbx, SignFlag ), 0 ); break;
        case P: a_.alu_imm( Alu::Cmp, Width::B8, M( rbx, ParityFlag ), 0 ); break;
        case BE:
            a_.movzx( rax, Width::B8, M( rbx, CarryFlag ) );
            a_.alu( Alu::Or, Width::B8, rax, M( rbx, ZeroFlag ) );
            break;
        case L:
            a_.movzx( rax, Width::B8, M( rbx, SignFlag ) );
            a_.alu( Alu::Cmp, Width::B8, rax, M( rbx, OverflowFlag ) );
            break;
        default: // LE
            a_.movzx( rax, Width::B8, M( rbx, SignFlag ) );
            a_.alu( Alu::Xor, Width::B8, rax, M( rbx, OverflowFlag ) );
            a_.alu( Alu::Or, Width::B8, rax, M( rbx, ZeroFlag ) );
            break;
    }
    return negated ? E : NE;
}

// The 16-bit offset of the memory operand into esi.
void BlockWriter::effective_address( const Instruction & d )
{
    static constexpr uint8_t base[ 8 ] = { 3, 3, 5, 5, 6, 7, 5, 3 };        // BX BX BP BP SI DI BP BX
    static constexpr uint8_t index[ 8 ] = { 6, 7, 6, 7, 0xFF, 0xFF, 0xFF, 0xFF }; // SI DI SI DI
    if ( d.direct )
    {
        a_.mov_imm( Width::D32, R( rsi ), d.disp );
        return;
    }
    a_.movzx( rsi, Width::W16, M( rbx, WordRegister( base[ d.rm() ] ) ) );
    int32_t disp = static_cast<int16_t>( d.disp );
    if ( 0xFF != index[ d.rm() ] )
    {
        a_.movzx( rax, Width::W16, M( rbx, WordRegister( index[ d.rm() ] ) ) );
        a_.lea( Width::D32, rsi, M( rsi, rax, disp ) );
    }
    else if ( 0 != disp )
        a_.lea( Width::D32, rsi, M( rsi, disp ) );
    else
        return;
    a_.movzx( rsi, Width::W16, R( rsi ) );
}

// r = segment * 16 + r, wrapped at 1 MB: CS is the block's, the others' bases are in registers.
void BlockWriter::linear_address( Reg r, uint8_t segment )
{
    if ( SegmentCS == segment )
        a_.alu_imm( Alu::Add, Width::D32, R( r ), static_cast<int32_t>( block_.cs ) << 4 );
    else
        a_.alu( Alu::Add, Width::D32, r, R( SegmentBase( segment ) ) );
    a_.alu_imm( Alu::And, Width::D32, R( r ), static_cast<int32_t>( LinearAddressMask ) );
}

// After a write to a segment register other than CS.
void BlockWriter::segment_written( uint8_t segment )
{
    Reg base = SegmentBase( segment );
    a_.movzx( base, Width::W16, M( rbx, SegmentRegister( segment ) ) );
    a_.shift_imm( Shift::Shl, Width::D32, R( base ), 4 );
}

// A store at linear address `linear` that reaches the block's own bytes (a word from the byte
// before them on) leaves it: the reference loop stores, and the block is checked when entered.
void BlockWriter::guard_store( Reg linear ) { leave_if_reaches( linear, block_.linear, length_ ); }

// Leaves where a word stored at `linear` would reach any of the `length` bytes from `start` on.
void BlockWriter::leave_if_reaches( Reg linear, uint32_t start, uint32_t length )
{
    Reg t = rax == linear ? rdx : rax;
    a_.lea( Width::D32, t, M( linear, -static_cast<int32_t>( start - 1 ) ) );
    a_.alu_imm( Alu::Cmp, Width::D32, R( t ), static_cast<int32_t>( length + 1 ) );
    leave_if( B );
}

// The ModR/M operand: its register's field in `cpu`, or memory at r12 + rsi. word_wraps: the
// ALU forms' word at offset FFFFh, whose high byte is at offset 0 of the segment.
Operand BlockWriter::rm_operand( const Instruction & d, bool store, bool word_wraps )
{
    if ( !d.memory )
        return Register( d.wide, d.rm() );
    effective_address( d );
    if ( word_wraps && d.wide && !d.direct )
    {
        a_.alu_imm( Alu::Cmp, Width::D32, R( rsi ), 0xFFFF );
        leave_if( E );
    }
    linear_address( rsi, d.segment );
    if ( store )
        guard_store( rsi );
    return M( r12, rsi );
}

// rdi = SP, tested even once per stretch of stack operations; an odd SP leaves (where it is
// FFFFh or the word crosses 1 MB, cpu.push and cpu.pop store and load byte by byte).
void BlockWriter::stack_pointer()
{
    if ( sp_in_rdi_ )
        return;
    a_.movzx( rdi, Width::W16, M( rbx, WordRegister( 4 ) ) );
    a_.test_imm( Width::B8, R( rdi ), 1 );
    leave_if( NE );
    sp_in_rdi_ = true;
}

// Pushes the word in `value` (not rax, rcx or rdi), as cpu.push does.
void BlockWriter::push( Reg value ) { a_.mov( Width::W16, stack_room( 1 )[ 0 ], value ); }

// Pops a word into `value` (not rax, rcx, rdx or rdi).
void BlockWriter::pop( Reg value )
{
    stack_words( { value } );
    a_.mov( Width::W16, M( rbx, StackPointer ), rdi );
}

// Room for `words` pushes (at most three), as that many cpu.push calls make it: the operands of
// their words in the order pushed, at linear addresses in rcx, rdx and rsi. Each is guarded before SP moves, so
// that nothing has changed where one leaves; the caller then stores every word. A word that would
// reach the `kept_length` bytes from kept_start, which the instruction reads after its pushes,
// leaves too.
std::array<Operand, 3> BlockWriter::stack_room( unsigned words, uint32_t kept_start, uint32_t kept_length )
{
    static constexpr Reg slots[ 3 ] = { rcx, rdx, rsi };
    stack_pointer();
    std::array<Operand, 3> room;
    for ( unsigned i = 0; i < words; i++ )
    {
        a_.alu_imm( Alu::Sub, Width::W16, R( rdi ), 2 ); // bits 16-31 stay clear
        a_.lea( Width::D32, slots[ i ], M( rdi, SegmentBase( SegmentSS ) ) );
        a_.alu_imm( Alu::And, Width::D32, R( slots[ i ] ), static_cast<int32_t>( LinearAddressMask ) );
        room[ i ] = M( r12, slots[ i ] );
    }
    for ( unsigned i = 0; i < words; i++ )
    {
        guard_store( slots[ i ] );
        if ( 0 != kept_length )
            leave_if_reaches( slots[ i ], kept_start, kept_length );
    }
    a_.mov( Width::W16, M( rbx, StackPointer ), rdi );
    return room;
}

// Reads a word for each of `values` (not rax, rcx, rdx or rdi) as that many cpu.pop calls would.
// Only rdi moves past them: the caller stores it to SP once it cannot leave any more.
void BlockWriter::stack_words( std::initializer_list<Reg> values )
{
    stack_pointer();
    for ( Reg value : values )
    {
        a_.lea( Width::D32, rcx, M( rdi, SegmentBase( SegmentSS ) ) );
        a_.alu_imm( Alu::And, Width::D32, R( rcx ), static_cast<int32_t>( LinearAddressMask ) );
        a_.movzx( value, Width::W16, M( r12, rcx ) );
        a_.alu_imm( Alu::Add, Width::W16, R( rdi ), 2 );
    }
}

// The cycles and opcode counts of the first `executed` instructions, plus extra_cycles.
void BlockWriter::count_and_cycles( size_t executed, uint32_t extra_cycles )
{
    uint32_t cycles = cycles_before_[ executed ] + extra_cycles;
    if ( 0 != cycles )
        a_.alu_imm( Alu::Add, Width::Q64, R( r13 ), static_cast<int32_t>( cycles ) );
    // A block has exits by the dozen: those after the same instructions share one counter, and
    // the opcodes are sorted and counted in vectors kept for the whole block.
    if ( 0 == executed )
        return;
    uint32_t & run = run_after_[ executed ];
    if ( NoRun == run )
        run = new_run( executed );
    a_.inc( Width::Q64, M( r15, static_cast<int32_t>( run * sizeof( uint64_t ) ) ) );
}

// The counter of a run of the first `executed` instructions.
uint32_t BlockWriter::new_run( size_t executed )
{
    counted_.clear();
    for ( size_t i = 0; i < executed; i++ )
        counted_.insert( counted_.end(), insns_[ i ].counted, insns_[ i ].counted + insns_[ i ].units );
    std::sort( counted_.begin(), counted_.end() );
    run_opcodes_.clear();
    for ( uint8_t opcode : counted_ )
        if ( !run_opcodes_.empty() && run_opcodes_.back().first == opcode )
            run_opcodes_.back().second++;
        else
            run_opcodes_.emplace_back( opcode, 1 );
    return cache_.new_run( run_opcodes_ );
}

// Leaves for a constant IP of the block's CS after the current instruction. Blocks joined to each
// other need no cpu.ip: whatever returns to the caller stores it.
void BlockWriter::exit_to( uint16_t target_ip, uint32_t extra_cycles )
{
    store_flags( pending_flags_ );
    count_and_cycles( std::min( current_ + 1, insns_.size() ), extra_cycles );
    chained_exit( target_ip );
}

void BlockWriter::side_exits()
{
    for ( const SideExit & e : side_exits_ )
    {
        a_.bind( e.jump, a_.position() );
        if ( !careful_ && e.target_ip == block_.ip )
        {
            back_to_start( e );
            continue;
        }
        store_flags( e.flags );
        count_and_cycles( e.executed, e.extra_cycles );
        chained_exit( e.target_ip );
    }
}

// A jump back to the block's own start (its bytes cannot have changed, or it would have left)
// stores only the flags the block may read or leave before it writes them, when the budget lasts
// through the block again. Where it may not, the budget stops at the block's start, with every
// flag in cpu: they wait in AX (LAHF, SETO) while the budget is tested.
void BlockWriter::back_to_start( const SideExit & e )
{
    uint8_t rest = e.flags & ~live_at_start_;
    if ( rest )
    {
        a_.lahf();
        a_.setcc( O, R( rax ) );
    }
    store_flags( e.flags & live_at_start_ );
    count_and_cycles( e.executed, e.extra_cycles );
    if ( !rest )
    {
        a_.bind( a_.jmp(), checked_at_ );
        return;
    }
    compare_budget();
    a_.bind( a_.jcc( L ), body_at_ );
    a_.alu_imm( Alu::Add, Width::B8, R( rax ), 0x7F ); // OF again from AL, the rest from AH
    a_.sahf();
    store_flags( rest );
    a_.bind( a_.jmp(), checked_at_ );
}

void BlockWriter::chained_exit( uint16_t target_ip )
{
    ChainedExit * exit = cache_.new_exit();
    exit->target_ip = target_ip;
    exit->from = &block_;
    size_t jump = a_.jmp();
    exit->jump_displacement = code_start_ + jump;
    a_.bind( jump, a_.position() );
    a_.mov_imm( Width::W16, M( rbx, InstructionPointer ), target_ip );
    ReturnToCaller( a_, cache_, ExitReason::Link, exit );
}

// Leaves for the IP in `target` (zero-extended), which the instruction stored in cpu.ip too: to
// the block the table has for it, else back to the caller.
void BlockWriter::exit_dynamic( Reg target )
{
    store_flags( pending_flags_ );
    count_and_cycles( current_ + 1, 0 );
    a_.lea( Width::D32, rcx, M( target, static_cast<int32_t>( block_.cs ) << 4 ) );
    a_.alu_imm( Alu::And, Width::D32, R( rcx ), static_cast<int32_t>( LinearAddressMask ) );
    a_.lea( Width::D32, rax, M( target, static_cast<int32_t>( static_cast<uint32_t>( block_.cs ) << 16 ) ) );
    cache_.jump_to_block( a_, rcx, rax );
}

// Leaves for a constant CS:IP: CS is stored on the way, so that the exit joins the target block
// as one within the segment does.
void BlockWriter::exit_far( uint16_t target_cs, uint16_t target_ip )
{
    store_flags( pending_flags_ );
    count_and_cycles( current_ + 1, 0 );
    a_.mov_imm( Width::W16, M( rbx, CodeSegmentRegister ), target_cs );
    chained_exit( target_ip );
}

// Leaves for the CS:IP in `segment` and `offset` (zero-extended, not rax, rcx or rdi), which the
// instruction stored in cpu.cs and cpu.ip too: to the block the table has for it, else back to
// the caller. 0000:0000 is the key of an empty entry: it always goes back.
void BlockWriter::exit_far_dynamic( Reg segment, Reg offset, uint32_t extra_cycles )
{
    store_flags( pending_flags_ );
    count_and_cycles( current_ + 1, extra_cycles );
    a_.mov( Width::D32, rax, R( segment ) );
    a_.shift_imm( Shift::Shl, Width::D32, R( rax ), 16 );
    a_.alu( Alu::Or, Width::D32, rax, R( offset ) );
    a_.bind_to_address( a_.jcc( E ), cache_.lookup_miss_stub() );
    a_.mov( Width::D32, rcx, R( segment ) );
    a_.shift_imm( Shift::Shl, Width::D32, R( rcx ), 4 );
    a_.alu( Alu::Add, Width::D32, rcx, R( offset ) );
    a_.alu_imm( Alu::And, Width::D32, R( rcx ), static_cast<int32_t>( LinearAddressMask ) );
    cache_.jump_to_block( a_, rcx, rax );
}

// Each instruction that may hand itself over returns here with what ran before it; in a careful
// copy, so does each before which the budget is spent.
void BlockWriter::leave_stubs()
{
    auto stub = [ & ]( size_t i, ExitReason why ) {
        count_and_cycles( i, 0 );
        a_.mov_imm( Width::W16, M( rbx, InstructionPointer ), insns_[ i ].ip );
        ReturnToCaller( a_, cache_, why );
    };
    for ( size_t i = 0; i < insns_.size(); i++ )
    {
        if ( !leave_jumps_[ i ].empty() )
        {
            for ( size_t j : leave_jumps_[ i ] )
                a_.bind( j, a_.position() );
            if ( recompute_product_flags_[ i ] )
                product_flags( insns_[ i - 1 ] );
            stub( i, ExitReason::Interpret );
        }
        if ( careful_ )
        {
            a_.bind( budget_jumps_[ i ], a_.position() );
            stub( i, ExitReason::BudgetSpent );
        }
    }
}

void BlockWriter::alu( const Instruction & d )
{
    Alu op;
    Width w = W( d.wide );
    if ( Kind::AluAccImm == d.kind )
    {
        op = static_cast<Alu>( d.opcode >> 3 );
        if ( Alu::Adc == op || Alu::Sbb == op )
            load_carry();
        a_.alu_imm( op, w, Register( d.wide, 0 ), d.wide ? static_cast<int16_t>( d.imm ) : static_cast<int8_t>( d.imm ) );
    }
    else if ( Kind::AluRmImm == d.kind )
    {
        op = static_cast<Alu>( d.reg() );
        Operand dst = rm_operand( d, Alu::Cmp != op, true );
        if ( Alu::Adc == op || Alu::Sbb == op )
            load_carry();
        a_.alu_imm( op, w, dst, d.wide ? static_cast<int16_t>( d.imm ) : static_cast<int8_t>( d.imm ) );
    }
    else
    {
        op = static_cast<Alu>( d.opcode >> 3 );
        bool to_rm = !( d.opcode & 2 );
        Operand rm = rm_operand( d, to_rm && Alu::Cmp != op, true );
        Operand reg = Register( d.wide, d.reg() );
        load( w, rcx, to_rm ? reg : rm );
        if ( Alu::Adc == op || Alu::Sbb == op )
            load_carry();
        a_.alu( op, w, to_rm ? rm : reg, rcx );
    }
    flags_set( d );
}

void BlockWriter::math_group( const Instruction & d )
{
    Width w = W( d.wide );
    uint8_t mask = store_masks_[ current_ ];
    switch ( d.reg() )
    {
        case 0: case 1:
            a_.test_imm( w, rm_operand( d, false ), d.imm );
            flags_set( d );
            return;
        case 2:
            a_.unary( Unary::Not, w, rm_operand( d, true ) );
            return;
        case 3:
            a_.unary( Unary::Neg, w, rm_operand( d, true ) );
            flags_set( d );
            return;
        case 4: case 5:
        {
            // CF = OF from the host's multiply; PF, ZF and SF from AX (byte MUL: SF from AL).
            Operand src = rm_operand( d, false );
            load( w, rax, Register( d.wide, 0 ) );
            if ( d.wide ) // the host writes DX only in part: it would wait for the last writer of RDX
                a_.alu( Alu::Xor, Width::D32, rdx, R( rdx ) );
            a_.unary( 4 == d.reg() ? Unary::Mul : Unary::Imul, w, src );
            a_.mov( Width::W16, M( rbx, WordRegister( 0 ) ), rax );
            if ( d.wide )
                a_.mov( Width::W16, M( rbx, WordRegister( 2 ) ), rdx );
            store_flags( mask & ( FlagC | FlagO ) );
            bool sign_from_al = !d.wide && 4 == d.reg();
            uint8_t from_ax = mask & ( FlagP | FlagZ | ( sign_from_al ? 0 : FlagS ) );
            if ( from_ax )
            {
                a_.test( Width::W16, R( rax ), rax );
                store_flags( from_ax );
            }
            if ( sign_from_al && ( mask & FlagS ) )
            {
                a_.test( Width::B8, R( rax ), rax );
                store_flags( FlagS );
            }
            return;
        }
        default:
            divide( d, 7 == d.reg() );
            return;
    }
}

// DIV and IDIV as op_div and op_idiv compute them; a divide error leaves for the reference loop,
// which raises it. Nothing is stored before all the tests passed.
void BlockWriter::divide( const Instruction & d, bool is_signed )
{
    Operand src = rm_operand( d, false );
    Width w = W( d.wide );
    if ( is_signed )
    {
        a_.movsx( rcx, w, src );
        a_.test( Width::D32, R( rcx ), rcx );
        leave_if( E );
    }
    else
    {
        a_.movzx( rcx, w, src );
        a_.movzx( rax, Width::W16, M( rbx, WordRegister( 0 ) ) );
        if ( d.wide )
            a_.movzx( rdx, Width::W16, M( rbx, WordRegister( 2 ) ) );
        else
        {
            a_.mov( Width::D32, rdx, R( rax ) );
            a_.shift_imm( Shift::Shr, Width::D32, R( rdx ), 8 );
        }
        // The quotient fits when the high half is below the divisor, which a divisor of 0 is not.
        a_.alu( Alu::Cmp, Width::D32, rdx, R( rcx ) );
        leave_if( AE );
        a_.unary( Unary::Div, w, R( rcx ) );
        if ( d.wide )
        {
            a_.mov( Width::W16, M( rbx, WordRegister( 0 ) ), rax );
            a_.mov( Width::W16, M( rbx, WordRegister( 2 ) ), rdx );
        }
        else
            a_.mov( Width::W16, M( rbx, WordRegister( 0 ) ), rax ); // AL quotient, AH remainder
        return;
    }
    int32_t limit = d.wide ? 32767 : 127;
    if ( d.wide )
    {
        a_.movzx( rax, Width::W16, M( rbx, WordRegister( 0 ) ) );
        a_.movzx( rdx, Width::W16, M( rbx, WordRegister( 2 ) ) );
        a_.shift_imm( Shift::Shl, Width::D32, R( rdx ), 16 );
        a_.alu( Alu::Or, Width::D32, rax, R( rdx ) );
        // INT_MIN / -1 would fault on the host; it is out of range anyway.
        a_.alu_imm( Alu::Cmp, Width::D32, R( rax ), INT32_MIN );
        size_t fine = a_.jcc( NE );
        a_.alu_imm( Alu::Cmp, Width::D32, R( rcx ), -1 );
        leave_if( E );
        a_.bind( fine, a_.position() );
    }
    else
        a_.movsx( rax, Width::W16, M( rbx, WordRegister( 0 ) ) );
    a_.cdq();
    a_.unary( Unary::Idiv, Width::D32, R( rcx ) );
    a_.lea( Width::D32, r8, M( rax, limit ) );
    a_.alu_imm( Alu::Cmp, Width::D32, R( r8 ), 2 * limit );
    leave_if( A );
    if ( d.wide )
    {
        a_.mov( Width::W16, M( rbx, WordRegister( 0 ) ), rax );
        a_.mov( Width::W16, M( rbx, WordRegister( 2 ) ), rdx );
    }
    else
    {
        a_.mov( Width::B8, M( rbx, ByteRegister( 0 ) ), rax );
        a_.mov( Width::B8, M( rbx, ByteRegister( 4 ) ), rdx );
    }
}

void BlockWriter::loop( const Instruction & d )
{
    uint16_t target = static_cast<uint16_t>( d.next_ip + d.imm );
    size_t taken;
    size_t not_taken = SIZE_MAX;
    Operand cx = M( rbx, WordRegister( 1 ) );
    if ( 0xE3 == d.opcode )
    {
        a_.alu_imm( Alu::Cmp, Width::W16, cx, 0 );
        taken = a_.jcc( E );
    }
    else
    {
        a_.movzx( rax, Width::W16, cx );
        a_.lea( Width::D32, rax, M( rax, -1 ) );
        a_.mov( Width::W16, cx, rax );
        a_.test( Width::W16, R( rax ), rax );
        if ( 0xE2 == d.opcode )
            taken = a_.jcc( NE );
        else
        {
            not_taken = a_.jcc( E );
            a_.alu_imm( Alu::Cmp, Width::B8, M( rbx, ZeroFlag ), 0 );
            taken = a_.jcc( 0xE1 == d.opcode ? NE : E );
        }
    }
    if ( SIZE_MAX != not_taken )
        a_.bind( not_taken, a_.position() );
    exit_to( d.next_ip );
    a_.bind( taken, a_.position() );
    exit_to( target, d.taken_cycles );
}

void BlockWriter::word_group( const Instruction & d )
{
    switch ( d.reg() )
    {
        case 0: a_.inc( Width::W16, rm_operand( d, true ) ); flags_set( d ); return;
        case 1: a_.dec( Width::W16, rm_operand( d, true ) ); flags_set( d ); return;
        case 2: case 4:
            a_.movzx( r9, Width::W16, rm_operand( d, false ) );
            if ( 2 == d.reg() )
            {
                a_.mov_imm( Width::D32, R( r8 ), d.next_ip );
                push( r8 );
            }
            a_.mov( Width::W16, M( rbx, InstructionPointer ), r9 );
            exit_dynamic( r9 );
            return;
        case 3: far_call( d ); return;
        case 5:
        {
            Operand pointer = rm_operand( d, false );
            a_.movzx( r8, Width::W16, pointer );
            a_.movzx( r9, Width::W16, M( r12, rsi, 2 ) ); // the segment word's address does not wrap
            a_.mov( Width::W16, M( rbx, InstructionPointer ), r8 );
            a_.mov( Width::W16, M( rbx, CodeSegmentRegister ), r9 );
            exit_far_dynamic( r9, r8 );
            return;
        }
        default: // PUSH; PUSH SP pushes the value SP has after the decrement
            if ( !d.memory && 4 == d.rm() )
            {
                a_.movzx( r8, Width::W16, M( rbx, WordRegister( 4 ) ) );
                a_.lea( Width::D32, r8, M( r8, -2 ) );
            }
            else
                a_.movzx( r8, Width::W16, rm_operand( d, false ) );
            push( r8 );
            return;
    }
}

// 9Ah and FF /3: the old CS, then the return IP pushed. The indirect form reads its target first.
void BlockWriter::far_call( const Instruction & d )
{
    bool direct = Kind::FarCall == d.kind;
    if ( !direct )
    {
        Operand pointer = rm_operand( d, false );
        a_.movzx( r8, Width::W16, pointer );
        a_.movzx( r9, Width::W16, M( r12, rsi, 2 ) ); // the segment word's address does not wrap
    }
    std::array<Operand, 3> room = stack_room( 2 );
    a_.mov_imm( Width::W16, room[ 0 ], block_.cs );
    a_.mov_imm( Width::W16, room[ 1 ], d.next_ip );
    if ( direct )
    {
        exit_far( d.far_segment, d.imm );
        return;
    }
    a_.mov( Width::W16, M( rbx, InstructionPointer ), r8 );
    a_.mov( Width::W16, M( rbx, CodeSegmentRegister ), r9 );
    exit_far_dynamic( r9, r8 );
}

// RETF: IP, then CS popped, then the release count added to SP.
void BlockWriter::far_return( const Instruction & d )
{
    stack_words( { r8, r9 } );
    a_.mov( Width::W16, M( rbx, StackPointer ), rdi );
    if ( 0xC8 == d.opcode || 0xCA == d.opcode )
        a_.alu_imm( Alu::Add, Width::W16, M( rbx, StackPointer ), static_cast<int16_t>( d.imm ) );
    a_.mov( Width::W16, M( rbx, InstructionPointer ), r8 );
    a_.mov( Width::W16, M( rbx, CodeSegmentRegister ), r9 );
    exit_far_dynamic( r9, r8 );
}

// INT n, INT 3 and INTO as cpu.op_interrupt enters a handler: FLAGS, CS and the return IP pushed,
// TF and IF cleared, then CS:IP from the vector. A vector of 0000:0000, the reference loop's
// fatal stop, leaves before anything is pushed; so does a push into the vector's own words,
// which the reference loop reads only after its pushes.
void BlockWriter::interrupt( const Instruction & d )
{
    uint8_t vector = static_cast<uint8_t>( d.imm );
    uint16_t opcode_ip = static_cast<uint16_t>( d.next_ip - 2 );
    if ( 0xCD == d.opcode && i8086_interrupt_syscall == vector &&
         i8086::wrapped_linear( block_.cs, opcode_ip ) < HostTrapLimit )
    {
        host_trap( d );
        return;
    }
    bool sp_known = sp_in_rdi_;
    size_t no_overflow = SIZE_MAX;
    if ( 0xCE == d.opcode )
    {
        a_.alu_imm( Alu::Cmp, Width::B8, M( rbx, OverflowFlag ), 0 );
        no_overflow = a_.jcc( E );
    }
    int32_t at = vector * 4;
    a_.alu_imm( Alu::Cmp, Width::D32, M( r12, at ), 0 );
    leave_if( E );
    std::array<Operand, 3> room = stack_room( 3, static_cast<uint32_t>( at ), 4 );

    build_flags( r9 );
    a_.mov( Width::W16, room[ 0 ], r8 );
    a_.mov_imm( Width::W16, room[ 1 ], block_.cs );
    a_.mov_imm( Width::W16, room[ 2 ], d.next_ip );
    a_.mov_imm( Width::B8, M( rbx, Field( offsetof( i8086, fTrap ) ) ), 0 );
    a_.mov_imm( Width::B8, M( rbx, Field( offsetof( i8086, fInterrupt ) ) ), 0 );
    if ( 0xCC == d.opcode )
        a_.mov_imm( Width::B8, M( rbx, Field( offsetof( i8086, fIgnoreTrap ) ) ), 1 );
    a_.movzx( r8, Width::W16, M( r12, at ) );
    a_.movzx( r9, Width::W16, M( r12, at + 2 ) );
    a_.mov( Width::W16, M( rbx, InstructionPointer ), r8 );
    a_.mov( Width::W16, M( rbx, CodeSegmentRegister ), r9 );
    exit_far_dynamic( r9, r8, 0xCE == d.opcode ? d.taken_cycles : 0 );
    if ( SIZE_MAX != no_overflow )
    {
        a_.bind( no_overflow, a_.position() );
        sp_in_rdi_ = sp_known; // the stack was used on the way out only
    }
}

// The host trap of an interrupt stub (INT 69h and the number after it, read as it runs): the
// service is called right from here, as the reference loop calls it, and the block goes on past
// the trap unless the service moved CS:IP or set the run state; then the caller follows. Where
// the trap is off, the reference loop runs it as an ordinary INT 69h.
// The host's fatal stop ends the process and so never returns through translated code.
void BlockWriter::host_trap( const Instruction & d )
{
    uint16_t opcode_ip = static_cast<uint16_t>( d.next_ip - 2 );
    a_.alu_imm( Alu::Cmp, Width::B8, M( rbx, Field( offsetof( i8086, fSyscallEnabled ) ) ), 0 );
    leave_if( E );
    a_.mov_imm( Width::D32, R( rdi ), opcode_ip );
    a_.mov_imm64( rax, reinterpret_cast<uintptr_t>( &i8086::translated_host_trap ) );
    a_.call( rax );
    // A service may set any segment register; the caller-saved bases are gone anyway.
    segment_written( SegmentES );
    segment_written( SegmentDS );
    segment_written( SegmentSS );
    sp_in_rdi_ = false;
    a_.test( Width::B8, R( rax ), rax );
    size_t followed = a_.jcc( E );
    exit_to( static_cast<uint16_t>( opcode_ip + 3 ) );
    a_.bind( followed, a_.position() );
    count_and_cycles( current_ + 1, 0 );
    ReturnToCaller( a_, cache_, ExitReason::Lookup );
}

// IRET: IP, CS and FLAGS popped. A FLAGS word with TF arms single-stepping, which the reference
// loop does.
void BlockWriter::iret()
{
    stack_words( { r8, r9, rsi } );
    a_.bt_imm( Width::D32, R( rsi ), PositionOf( FlagTrap ) );
    leave_if( B );
    a_.mov( Width::W16, M( rbx, StackPointer ), rdi );
    take_flags( rsi );
    a_.mov( Width::W16, M( rbx, InstructionPointer ), r8 );
    a_.mov( Width::W16, M( rbx, CodeSegmentRegister ), r9 );
    exit_far_dynamic( r9, r8 );
}

// The linear address of SI or DI in `segment` into r. A word that wraps at the end of the segment
// or at 1 MB, which the string instructions move byte by byte, leaves.
void BlockWriter::string_address( Reg r, uint8_t index_register, uint8_t segment, bool wide )
{
    a_.movzx( r, Width::W16, M( rbx, WordRegister( index_register ) ) );
    if ( wide )
    {
        a_.alu_imm( Alu::Cmp, Width::D32, R( r ), 0xFFFF );
        leave_if( E );
    }
    linear_address( r, segment );
    if ( wide )
    {
        a_.alu_imm( Alu::Cmp, Width::D32, R( r ), static_cast<int32_t>( LinearAddressMask ) );
        leave_if( E );
    }
}

// A call of a function of the emulator, which works on `cpu` itself: the caller-saved segment
// bases are loaded again after it, and SP from cpu.
void BlockWriter::call_out( uintptr_t function )
{
    a_.mov_imm64( rax, function );
    a_.call( rax );
    segment_written( SegmentDS );
    segment_written( SegmentSS );
    sp_in_rdi_ = false;
}

// SETMO runs the reference loop's shift on the operand in place, its flags stored in `cpu` by it;
// the other shifts and rotates by CL are the host's own, for every count.
// A count in CL adds cycles the block's entry did not see: where the budget may then run out
// before the block's last instruction, the block ends after this one.
void BlockWriter::shift_called( const Instruction & d )
{
    bool by_cl = d.opcode >= 0xD2;
    Operand rm = rm_operand( d, d.memory );
    if ( by_cl && 6 != d.reg() )
        shift_by_cl( d, rm );
    else
    {
        a_.lea( Width::Q64, rdi, rm );
        a_.mov_imm( Width::D32, R( rsi ), d.reg() );
        if ( by_cl )
            a_.movzx( rdx, Width::B8, Register( false, 1 ) );
        else
            a_.mov_imm( Width::D32, R( rdx ), 1 );
        call_out( reinterpret_cast<uintptr_t>( d.wide ? &i8086::shift_rotate_word_at : &i8086::shift_rotate_byte_at ) );
        if ( !by_cl )
            return;
        a_.mov( Width::D32, rax, R( rax ) ); // the upper half of a 32-bit result is not defined
        a_.alu( Alu::Add, Width::Q64, r13, R( rax ) );
    }
    if ( !careful_ && current_ + 1 < insns_.size() )
    {
        compare_budget();
        side_exits_.push_back( { a_.jcc( GE ), 0, current_ + 1, d.next_ip, 0 } );
    }
}

// A shift or rotate of `rm` by CL as shift_rotate does it, whatever the count (the whole byte, not
// reduced as the host reduces it): 0 changes nothing but word ROL's OF; a rotate goes by its
// residue, taken from 1 up to the width (the width + 1 through CF), so that the host sets CF; SAR
// beyond the width is SAR by the width; SHL and SHR beyond it leave 0 with CF and OF as they were,
// but a byte SHL's CF cleared. The cycles, 4 a bit, count modulo 256 as the reference loop's do.
void BlockWriter::shift_by_cl( const Instruction & d, Operand rm )
{
    const int32_t width = d.wide ? 16 : 8;
    Shift op = static_cast<Shift>( d.reg() );
    a_.movzx( rcx, Width::B8, Register( false, 1 ) );
    a_.lea( Width::D32, rax, M( rcx, rcx ) );
    a_.alu( Alu::Add, Width::D32, rax, R( rax ) );
    a_.movzx( rax, Width::B8, R( rax ) );
    a_.alu( Alu::Add, Width::Q64, r13, R( rax ) );
    a_.test( Width::D32, R( rcx ), rcx );
    size_t no_count = a_.jcc( E );
    std::vector<size_t> done;
    switch ( op )
    {
        case Shift::Rol: case Shift::Ror:
            a_.dec( Width::D32, R( rcx ) );
            a_.alu_imm( Alu::And, Width::D32, R( rcx ), width - 1 );
            a_.inc( Width::D32, R( rcx ) );
            host_rotate( d, rm );
            break;
        case Shift::Rcl: case Shift::Rcr:
        {
            size_t again = a_.position();
            a_.alu_imm( Alu::Cmp, Width::D32, R( rcx ), width + 1 );
            size_t reduced = a_.jcc( BE );
            a_.alu_imm( Alu::Sub, Width::D32, R( rcx ), width + 1 );
            a_.bind( a_.jmp(), again );
            a_.bind( reduced, a_.position() );
            host_rotate( d, rm );
            break;
        }
        case Shift::Sar:
        {
            a_.alu_imm( Alu::Cmp, Width::D32, R( rcx ), width );
            size_t within = a_.jcc( BE );
            a_.mov_imm( Width::D32, R( rcx ), static_cast<uint32_t>( width ) );
            a_.bind( within, a_.position() );
            host_shift( d, rm );
            break;
        }
        default: // SHL, SHR
        {
            a_.alu_imm( Alu::Cmp, Width::D32, R( rcx ), width );
            size_t beyond = a_.jcc( A );
            host_shift( d, rm );
            done.push_back( a_.jmp() );
            a_.bind( beyond, a_.position() );
            a_.mov_imm( W( d.wide ), rm, 0 );
            if ( Shift::Shl == op && !d.wide )
                a_.mov_imm( Width::B8, M( rbx, CarryFlag ), 0 );
            a_.alu( Alu::Xor, Width::D32, rdx, R( rdx ) );
            a_.test( Width::D32, R( rdx ), rdx );
            store_flags( FlagP | FlagZ | FlagS );
            break;
        }
    }
    if ( Shift::Rol == op && d.wide )
    {
        done.push_back( a_.jmp() );
        a_.bind( no_count, a_.position() );
        a_.mov_imm( Width::B8, M( rbx, OverflowFlag ), 0 );
    }
    else
        a_.bind( no_count, a_.position() );
    for ( size_t jump : done )
        a_.bind( jump, a_.position() );
}

// SHL, SHR or SAR of `rm` by the count in ecx, 1 up to the operand's width, with the flags of
// shift_rotate: in 32 bits no bit is lost, so CF of SHL is bit n of the result, and the
// host's own CF is that of SHR and SAR.
void BlockWriter::host_shift( const Instruction & d, Operand rm )
{
    Width w = W( d.wide );
    uint8_t top = d.wide ? 15 : 7;
    Shift op = static_cast<Shift>( d.reg() );
    if ( Shift::Sar == op )
        a_.movsx( rdx, w, rm );
    else
        a_.movzx( rdx, w, rm );
    a_.mov( Width::D32, r8, R( rdx ) );
    a_.shift_cl( op, Width::D32, R( rdx ) );
    if ( Shift::Shl != op )
        a_.setcc( B, M( rbx, CarryFlag ) );
    a_.mov( w, rm, rdx );
    if ( Shift::Shl == op )
    {
        a_.bt_imm( Width::D32, R( rdx ), static_cast<uint8_t>( top + 1 ) );
        a_.setcc( B, M( rbx, CarryFlag ) );
        a_.alu( Alu::Xor, Width::D32, r8, R( rdx ) ); // OF: the top bit changed
    }
    if ( Shift::Sar == op )
        a_.mov_imm( Width::B8, M( rbx, OverflowFlag ), 0 );
    else
    {
        a_.bt_imm( Width::D32, R( r8 ), top ); // SHR: OF is the top bit before
        a_.setcc( B, M( rbx, OverflowFlag ) );
    }
    a_.test( w, R( rdx ), rdx );
    store_flags( FlagP | FlagZ | FlagS );
}

// ROL, ROR, RCL or RCR of `rm` by the count in ecx, 1 up to the operand's width, where the host's
// rotation of a byte or word is the 8086's and so is its CF; OF as shift_rotate computes it.
void BlockWriter::host_rotate( const Instruction & d, Operand rm )
{
    Width w = W( d.wide );
    uint8_t top = d.wide ? 15 : 7;
    Shift op = static_cast<Shift>( d.reg() );
    a_.movzx( rdx, w, rm );
    a_.mov( Width::D32, r8, R( rdx ) );
    if ( Shift::Rcl == op || Shift::Rcr == op )
        load_carry();
    a_.shift_cl( op, w, R( rdx ) );
    a_.setcc( B, M( rbx, CarryFlag ) );
    a_.mov( w, rm, rdx );
    switch ( op )
    {
        case Shift::Rol: // the top bit changed
            a_.alu( Alu::Xor, Width::D32, r8, R( rdx ) );
            break;
        case Shift::Rcl: // the top bit differs from CF
            a_.movzx( r8, Width::B8, M( rbx, CarryFlag ) );
            a_.shift_imm( Shift::Shl, Width::D32, R( r8 ), top );
            a_.alu( Alu::Xor, Width::D32, r8, R( rdx ) );
            break;
        default: // ROR, RCR: the two top bits differ
            a_.lea( Width::D32, r8, M( rdx, rdx ) );
            a_.alu( Alu::Xor, Width::D32, r8, R( rdx ) );
            break;
    }
    a_.bt_imm( Width::D32, R( r8 ), top );
    a_.setcc( B, M( rbx, OverflowFlag ) );
}

// FLAGS from the flags of `cpu` into r8, and into cpu.flags as the reference loop keeps it;
// `scratch` is used on the way.
void BlockWriter::build_flags( Reg scratch )
{
    a_.mov_imm( Width::D32, R( r8 ), FlagsAlwaysSet );
    for ( const FlagBit & f : FlagBits )
    {
        a_.movzx( scratch, Width::B8, M( rbx, f.field ) );
        if ( FlagCarry != f.bit )
            a_.shift_imm( Shift::Shl, Width::D32, R( scratch ), PositionOf( f.bit ) );
        a_.alu( Alu::Or, Width::D32, r8, R( scratch ) );
    }
    a_.mov( Width::W16, M( rbx, FlagsWord ), r8 );
}

// The flags of `cpu` from the FLAGS word in `word`, which cpu.flags keeps too.
void BlockWriter::take_flags( Reg word )
{
    a_.mov( Width::W16, M( rbx, FlagsWord ), word );
    for ( const FlagBit & f : FlagBits )
    {
        a_.bt_imm( Width::D32, R( word ), PositionOf( f.bit ) );
        a_.setcc( B, M( rbx, f.field ) );
    }
}

void BlockWriter::push_flags()
{
    build_flags( rax );
    push( r8 );
}

void BlockWriter::pop_flags()
{
    pop( r8 );
    take_flags( r8 );
}

// IN and OUT call the host's port handler with cpu.ip at the instruction, as the reference loop
// does. A handler may ask the CPU to stop (the run state), which the caller then tests: the block
// returns to it; otherwise it goes on to the next block.
void BlockWriter::port( const Instruction & d )
{
    a_.mov_imm( Width::W16, M( rbx, InstructionPointer ), static_cast<uint16_t>( d.ip + d.units - 1 ) );
    if ( 0xEC == d.opcode || 0xED == d.opcode )
        a_.movzx( rdi, Width::W16, Register( true, 2 ) );
    else
        a_.mov_imm( Width::D32, R( rdi ), d.imm );
    uintptr_t handler;
    if ( Kind::PortIn == d.kind )
        handler = d.wide ? reinterpret_cast<uintptr_t>( &i8086_invoke_in_word ) : reinterpret_cast<uintptr_t>( &i8086_invoke_in_byte );
    else
    {
        a_.movzx( rsi, W( d.wide ), Register( d.wide, 0 ) );
        handler = d.wide ? reinterpret_cast<uintptr_t>( &i8086_invoke_out_word ) : reinterpret_cast<uintptr_t>( &i8086_invoke_out_byte );
    }
    call_out( handler );
    if ( Kind::PortIn == d.kind )
        a_.mov( W( d.wide ), Register( d.wide, 0 ), rax );
    a_.mov_imm64( rax, reinterpret_cast<uintptr_t>( &g_State ) );
    a_.alu_imm( Alu::Cmp, Width::D32, M( rax ), 0 );
    size_t stop = a_.jcc( NE );
    exit_to( d.next_ip );
    a_.bind( stop, a_.position() );
    count_and_cycles( current_ + 1, 0 );
    a_.mov_imm( Width::W16, M( rbx, InstructionPointer ), d.next_ip );
    ReturnToCaller( a_, cache_, ExitReason::Lookup );
}

// One element of a string instruction, upward only: DF set leaves.
void BlockWriter::string( const Instruction & d )
{
    constexpr uint8_t SI = 6, DI = 7;
    Width w = W( d.wide );
    int32_t size = d.wide ? 2 : 1;
    a_.alu_imm( Alu::Cmp, Width::B8, M( rbx, Field( offsetof( i8086, fDirection ) ) ), 0 );
    leave_if( NE );
    switch ( d.opcode & 0xFE )
    {
        case 0xA4: // MOVS, byte by byte: a destination one byte above the source sees its own store
            string_address( rsi, SI, d.segment, d.wide );
            string_address( rcx, DI, SegmentES, d.wide );
            guard_store( rcx );
            for ( int32_t i = 0; i < size; i++ )
            {
                a_.movzx( rax, Width::B8, M( r12, rsi, i ) );
                a_.mov( Width::B8, M( r12, rcx, i ), rax );
            }
            a_.alu_imm( Alu::Add, Width::W16, Register( true, SI ), size );
            a_.alu_imm( Alu::Add, Width::W16, Register( true, DI ), size );
            return;
        case 0xAA: // STOS
            string_address( rcx, DI, SegmentES, d.wide );
            guard_store( rcx );
            load( w, rsi, Register( d.wide, 0 ) );
            a_.mov( w, M( r12, rcx ), rsi );
            a_.alu_imm( Alu::Add, Width::W16, Register( true, DI ), size );
            return;
        case 0xAC: // LODS
            string_address( rsi, SI, d.segment, false );
            load( w, rcx, M( r12, rsi ) );
            a_.mov( w, Register( d.wide, 0 ), rcx );
            a_.alu_imm( Alu::Add, Width::W16, Register( true, SI ), size );
            return;
        case 0xA6: // CMPS: source - destination
            string_address( rsi, SI, d.segment, false );
            string_address( rdx, DI, SegmentES, false );
            load( w, rcx, M( r12, rsi ) );
            load( w, rdx, M( r12, rdx ) );
            a_.alu_imm( Alu::Add, Width::W16, Register( true, SI ), size );
            a_.alu_imm( Alu::Add, Width::W16, Register( true, DI ), size );
            a_.alu( Alu::Cmp, w, R( rcx ), rdx );
            flags_set( d );
            return;
        default: // SCAS: accumulator - destination
            string_address( rdx, DI, SegmentES, false );
            load( w, rcx, M( r12, rdx ) );
            a_.alu_imm( Alu::Add, Width::W16, Register( true, DI ), size );
            a_.alu( Alu::Cmp, w, Register( d.wide, 0 ), rcx );
            flags_set( d );
            return;
    }
}

void BlockWriter::instruction( const Instruction & d )
{
    Width w = W( d.wide );
    switch ( d.kind )
    {
        case Kind::AluRm: case Kind::AluAccImm: case Kind::AluRmImm: alu( d ); return;
        case Kind::IncReg: a_.inc( Width::W16, Register( true, d.opcode & 7 ) ); flags_set( d ); return;
        case Kind::DecReg: a_.dec( Width::W16, Register( true, d.opcode & 7 ) ); flags_set( d ); return;
        case Kind::PushReg:
            a_.movzx( r8, Width::W16, Register( true, d.opcode & 7 ) );
            if ( 0x54 == d.opcode )
                a_.lea( Width::D32, r8, M( r8, -2 ) );
            push( r8 );
            return;
        case Kind::PopReg:
            pop( r8 );
            a_.mov( Width::W16, Register( true, d.opcode & 7 ), r8 );
            return;
        case Kind::PushSeg:
            a_.movzx( r8, Width::W16, M( rbx, SegmentRegister( static_cast<uint8_t>( d.opcode >> 3 ) ) ) );
            push( r8 );
            return;
        case Kind::PopSeg:
            pop( r8 );
            a_.mov( Width::W16, M( rbx, SegmentRegister( static_cast<uint8_t>( d.opcode >> 3 ) ) ), r8 );
            segment_written( static_cast<uint8_t>( ( d.opcode >> 3 ) & 3 ) );
            return;
        case Kind::Jcc:
        {
            // setcc leaves the condition codes as they are: the flags the host still holds go
            // to cpu on both ways, on the way on only those the rest of the block leaves or reads.
            Cond c = condition( d.opcode & 0xF );
            side_exits_.push_back( { a_.jcc( c ), pending_flags_, current_ + 1,
                                     static_cast<uint16_t>( d.next_ip + d.imm ), d.taken_cycles } );
            store_flags( pending_flags_ & live_after_[ current_ ] );
            pending_flags_ = 0;
            fused_ = false;
            return;
        }
        case Kind::TestRm:
            load( w, rcx, Register( d.wide, d.reg() ) );
            a_.test( w, rm_operand( d, false ), rcx );
            flags_set( d );
            return;
        case Kind::TestAccImm: a_.test_imm( w, Register( d.wide, 0 ), d.imm ); flags_set( d ); return;
        case Kind::XchgRm:
        {
            Operand rm = rm_operand( d, d.memory );
            load( w, rax, rm );
            load( w, rcx, Register( d.wide, d.reg() ) );
            a_.mov( w, rm, rcx );
            a_.mov( w, Register( d.wide, d.reg() ), rax );
            return;
        }
        case Kind::XchgAx:
            load( Width::W16, rax, Register( true, 0 ) );
            load( Width::W16, rcx, Register( true, d.opcode & 7 ) );
            a_.mov( Width::W16, Register( true, 0 ), rcx );
            a_.mov( Width::W16, Register( true, d.opcode & 7 ), rax );
            return;
        case Kind::MovRm:
            if ( d.opcode & 2 )
            {
                load( w, rcx, rm_operand( d, false ) );
                a_.mov( w, Register( d.wide, d.reg() ), rcx );
            }
            else
            {
                Operand rm = rm_operand( d, d.memory );
                load( w, rcx, Register( d.wide, d.reg() ) );
                a_.mov( w, rm, rcx );
            }
            return;
        case Kind::MovSegRm:
        {
            Operand rm = rm_operand( d, d.memory );
            load( Width::W16, rcx, M( rbx, SegmentRegister( d.reg() ) ) );
            a_.mov( Width::W16, rm, rcx );
            return;
        }
        case Kind::MovRmSeg:
            load( Width::W16, rcx, rm_operand( d, false ) );
            a_.mov( Width::W16, M( rbx, SegmentRegister( d.reg() ) ), rcx );
            segment_written( d.reg() & 3 );
            return;
        case Kind::Lea:
            effective_address( d );
            a_.mov( Width::W16, Register( true, d.reg() ), rsi );
            return;
        case Kind::Nop: return;
        case Kind::Cbw:
            a_.movsx( rax, Width::B8, Register( false, 0 ) );
            a_.mov( Width::W16, Register( true, 0 ), rax );
            return;
        case Kind::Cwd:
            a_.movsx( rax, Width::W16, Register( true, 0 ) );
            a_.shift_imm( Shift::Sar, Width::D32, R( rax ), 31 );
            a_.mov( Width::W16, Register( true, 2 ), rax );
            return;
        case Kind::MovAccMoffs:
            a_.mov_imm( Width::D32, R( rsi ), d.disp );
            linear_address( rsi, d.segment );
            if ( d.opcode & 2 )
            {
                guard_store( rsi );
                load( w, rcx, Register( d.wide, 0 ) );
                a_.mov( w, M( r12, rsi ), rcx );
            }
            else
            {
                load( w, rcx, M( r12, rsi ) );
                a_.mov( w, Register( d.wide, 0 ), rcx );
            }
            return;
        case Kind::MovRegImm:
            a_.mov_imm( w, Register( d.wide, d.opcode & 7 ), d.imm );
            return;
        case Kind::MovRmImm: a_.mov_imm( w, rm_operand( d, d.memory ), d.imm ); return;
        case Kind::Ret:
            pop( r8 );
            a_.mov( Width::W16, M( rbx, InstructionPointer ), r8 );
            if ( 0xC0 == d.opcode || 0xC2 == d.opcode )
                a_.alu_imm( Alu::Add, Width::W16, M( rbx, WordRegister( 4 ) ), static_cast<int16_t>( d.imm ) );
            exit_dynamic( r8 );
            return;
        case Kind::ShiftOnce:
        {
            Operand rm = rm_operand( d, d.memory );
            if ( 2 == d.reg() || 3 == d.reg() )
                load_carry();
            a_.shift_once( static_cast<Shift>( d.reg() ), w, rm );
            flags_set( d );
            return;
        }
        case Kind::Xlat:
            a_.movzx( rsi, Width::B8, Register( false, 0 ) );
            a_.movzx( rax, Width::W16, Register( true, 3 ) );
            a_.alu( Alu::Add, Width::D32, rsi, R( rax ) );
            a_.movzx( rsi, Width::W16, R( rsi ) );
            linear_address( rsi, d.segment );
            load( Width::B8, rcx, M( r12, rsi ) );
            a_.mov( Width::B8, Register( false, 0 ), rcx );
            return;
        case Kind::Loop: loop( d ); return;
        case Kind::CallNear:
            a_.mov_imm( Width::D32, R( r8 ), d.next_ip );
            push( r8 );
            exit_to( static_cast<uint16_t>( d.next_ip + d.imm ) );
            return;
        case Kind::JmpNear: exit_to( static_cast<uint16_t>( d.next_ip + d.imm ) ); return;
        case Kind::FarCall: far_call( d ); return;
        case Kind::FarJmp: exit_far( d.far_segment, d.imm ); return;
        case Kind::RetFar: far_return( d ); return;
        case Kind::Interrupt: interrupt( d ); return;
        case Kind::Iret: iret(); return;
        case Kind::MathGroup: math_group( d ); return;
        case Kind::FlagOp:
            switch ( d.opcode )
            {
                case 0xF5: a_.alu_imm( Alu::Xor, Width::B8, M( rbx, CarryFlag ), 1 ); return;
                case 0xF8: case 0xF9: a_.mov_imm( Width::B8, M( rbx, CarryFlag ), d.opcode & 1 ); return;
                case 0xFA: case 0xFB: a_.mov_imm( Width::B8, M( rbx, Field( offsetof( i8086, fInterrupt ) ) ), d.opcode & 1 ); return;
                default: a_.mov_imm( Width::B8, M( rbx, Field( offsetof( i8086, fDirection ) ) ), d.opcode & 1 ); return;
            }
        case Kind::IncDecRm8:
        {
            Operand rm = rm_operand( d, d.memory );
            if ( 0 == d.reg() )
                a_.inc( Width::B8, rm );
            else
                a_.dec( Width::B8, rm );
            flags_set( d );
            return;
        }
        case Kind::WordGroup: word_group( d ); return;
        case Kind::String: string( d ); return;
        case Kind::FarPointer:
        {
            // The offset, then the segment from the word after it. Where either word would wrap
            // at the end of the segment or at 1 MB, the reference loop does it.
            uint8_t segment = 0xC4 == d.opcode ? SegmentES : SegmentDS;
            effective_address( d );
            if ( !d.direct )
            {
                a_.alu_imm( Alu::Cmp, Width::D32, R( rsi ), 0xFFFC );
                leave_if( A );
            }
            linear_address( rsi, d.segment );
            a_.alu_imm( Alu::Cmp, Width::D32, R( rsi ), static_cast<int32_t>( LinearAddressMask - 4 ) );
            leave_if( A );
            a_.movzx( rcx, Width::W16, M( r12, rsi ) );
            a_.movzx( rdx, Width::W16, M( r12, rsi, 2 ) );
            a_.mov( Width::W16, Register( true, d.reg() ), rcx );
            a_.mov( Width::W16, M( rbx, SegmentRegister( segment ) ), rdx );
            segment_written( segment );
            return;
        }
        case Kind::RepString:
            a_.mov_imm( Width::D32, R( rdi ), d.opcode );
            a_.mov_imm( Width::D32, R( rsi ), d.repeat );
            a_.mov_imm( Width::D32, R( rdx ), d.override );
            call_out( reinterpret_cast<uintptr_t>( &i8086::repeated_string ) );
            a_.alu( Alu::Add, Width::Q64, r13, R( rax ) );
            exit_to( d.next_ip );
            return;
        case Kind::ShiftCalled: shift_called( d ); return;
        case Kind::PushFlags: push_flags(); return;
        case Kind::PopFlags: pop_flags(); return;
        case Kind::DecimalAdjust:
            a_.mov_imm( Width::D32, R( rdi ), d.opcode );
            a_.mov_imm( Width::D32, R( rsi ), d.imm );
            call_out( reinterpret_cast<uintptr_t>( &i8086::decimal_adjust ) );
            return;
        case Kind::PortIn: case Kind::PortOut: port( d ); return;
    }
}

// The instructions of the block at cs:ip and its length in bytes.
std::vector<Instruction> DecodeBlock( uint16_t cs, uint16_t ip, unsigned max_instructions, uint32_t & length )
{
    // As the loops' fetch: every instruction up to here lies in order inside CS and below 1 MB.
    uint32_t base = static_cast<uint32_t>( cs ) << 4;
    uint32_t last_ip = std::min<uint32_t>( 0x10000 - LongestInstruction, 0x100000 - LongestInstruction - 1 - base );
    std::vector<Instruction> insns;
    Instruction d;
    uint32_t at = ip;
    while ( insns.size() < max_instructions && at <= last_ip && Decode( memory + base, static_cast<uint16_t>( at ), last_ip, d ) )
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

Block * Translate( CodeCache & cache, uint16_t cs, uint16_t ip, unsigned max_instructions )
{
    // Segment 0 has no blocks: its key would be that of an empty table entry. The reference
    // loop runs it, and sees 0000:0000.
    if ( 0 == max_instructions || 0 == cs )
        return nullptr;
    uint32_t length = 0;
    std::vector<Instruction> insns = DecodeBlock( cs, ip, max_instructions, length );
    Block * block = cache.start_block( cs, ip );
    if ( insns.empty() )
    {
        if ( WriteInterpretBlock( cache, *block ) )
            return block;
        cache.abandon( block );
        return nullptr;
    }
    BlockWriter writer( cache, *block, std::move( insns ), length, block->code_start, false );
    if ( !writer.write( block->entry ) )
    {
        cache.abandon( block );
        return nullptr;
    }
    cache.commit( block, writer.code_end() );
    return block;
}

bool TranslateCareful( CodeCache & cache, Block & block, unsigned max_instructions )
{
    uint32_t length = 0;
    std::vector<Instruction> insns = DecodeBlock( block.cs, block.ip, max_instructions, length );
    uint64_t generation = cache.generation();
    size_t code_start = cache.start_code();
    if ( insns.empty() || generation != cache.generation() )
        return false;
    BlockWriter writer( cache, block, std::move( insns ), length, code_start, true );
    size_t entry = 0;
    if ( !writer.write( entry ) )
        return false;
    cache.claim_code( writer.code_end() );
    block.careful_entry = entry;
    cache.patch_jump( block.no_budget_jump, entry ); // from now on the block goes there itself
    return true;
}
} // namespace translator
