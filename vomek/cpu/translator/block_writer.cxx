// Turns a run of decoded 8086 or 80286 instructions into host code. The registers and flags stay
// in `cpu`, where the rest of the emulator reads them, and the host works on them in place: most
// instructions become the same host instruction on the field, whose condition codes give the
// flags (an x86-64 sets CF, PF, AF, ZF, SF and OF of these operations as an 8086 does). Only the
// flags a later instruction of the block could read, or that leave it (through a taken Jcc or at
// its end), are stored.
// Whatever the host code cannot do exactly (a word at offset FFFFh of the 8086's ALU forms or of
// any 286 form, an odd SP, a store into the block's own bytes, a divide error, a 286 interrupt
// table moved by LIDT) hands the instruction to the reference loop before it has changed anything.

#include "cpu/translator/block_writer.hxx"

#include <algorithm>

namespace translator
{
namespace
{

bool IsProduct( const Instruction & d ) { return Kind::MathGroup == d.kind && ( 4 == d.reg() || 5 == d.reg() ); }

// Whether the instruction writes SP other than as a push or pop does.
bool WritesStackPointer( const Instruction & d )
{
    constexpr uint8_t SP = 4;
    bool rm_is_sp = d.wide && !d.memory && SP == d.rm();
    bool reg_is_sp = d.wide && SP == d.reg();
    switch ( d.kind )
    {
        case Kind::AluRm: return 7 != ( d.opcode >> 3 ) && ( ( d.opcode & 2 ) ? reg_is_sp : rm_is_sp );
        case Kind::AluRmImm: return 7 != d.reg() && rm_is_sp;
        case Kind::IncReg:
        case Kind::DecReg:
        case Kind::PopReg:
        case Kind::MovRegImm: return SP == ( d.opcode & 7 ) && ( Kind::MovRegImm != d.kind || d.opcode >= 0xB8 );
        case Kind::XchgAx: return 0x94 == d.opcode;
        case Kind::XchgRm: return reg_is_sp || rm_is_sp;
        case Kind::MovRm: return ( d.opcode & 2 ) ? reg_is_sp : rm_is_sp;
        case Kind::Lea:
        case Kind::FarPointer: return SP == d.reg();
        case Kind::MovSegRm: return !d.memory && SP == d.rm();
        case Kind::MathGroup: return ( 2 == d.reg() || 3 == d.reg() ) && rm_is_sp;
        case Kind::ShiftOnce:
        case Kind::ShiftCalled:
        case Kind::MovRmImm: return rm_is_sp;
        case Kind::ImulImm: return reg_is_sp;
        case Kind::Leave:
        case Kind::Enter: return true; // the frame's size may be odd
        case Kind::PushAll:
        case Kind::PopAll: return false; // they keep rdi
        case Kind::WordGroup: return d.reg() < 2 && !d.memory && SP == d.rm();
        case Kind::Ret:
        case Kind::RetFar:
        case Kind::Iret: return true;
        case Kind::FarCall:
        case Kind::FarJmp:
        case Kind::Interrupt: // their pushes keep rdi
        case Kind::AluAccImm:
        case Kind::PushReg:
        case Kind::PushSeg:
        case Kind::PopSeg:
        case Kind::Jcc:
        case Kind::TestRm:
        case Kind::TestAccImm:
        case Kind::MovRmSeg:
        case Kind::Nop:
        case Kind::Cbw:
        case Kind::Cwd:
        case Kind::MovAccMoffs:
        case Kind::Xlat:
        case Kind::Loop:
        case Kind::CallNear:
        case Kind::JmpNear:
        case Kind::FlagOp:
        case Kind::IncDecRm8:
        case Kind::String:
        case Kind::RepString:
        case Kind::PushFlags:
        case Kind::PopFlags:
        case Kind::DecimalAdjust:
        case Kind::PortIn:
        case Kind::PortOut:
        case Kind::PushImm: return false;
    }
    return true;
}
} // namespace

void ReturnToCaller( Assembler & a, const CodeCache & cache, ExitReason why, const void * record )
{
    a.mov_imm( Width::D32, R( rax ), static_cast<uint32_t>( why ) );
    if ( record )
        a.mov_imm64( rdx, reinterpret_cast<uintptr_t>( record ) );
    else
        a.mov_imm( Width::D32, R( rdx ), 0 );
    a.bind_to_address( a.jmp(), cache.exit_stub() );
}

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
    static constexpr uint8_t base[ 8 ] = { 3, 3, 5, 5, 6, 7, 5, 3 };              // BX BX BP BP SI DI BP BX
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

// r = segment * 16 + r, wrapped as the CPU wraps it: CS is the block's, the others' bases are in
// registers.
void BlockWriter::linear_address( Reg r, uint8_t segment )
{
    if ( SegmentCS == segment )
        a_.alu_imm( Alu::Add, Width::D32, R( r ), static_cast<int32_t>( block_.cs ) << 4 );
    else
        a_.alu( Alu::Add, Width::D32, r, R( SegmentBase( segment ) ) );
    wrap_linear( r );
}

// A data address wrapped at 1 MB, on a 286 by its A20 line as it is when the code runs.
void BlockWriter::wrap_linear( Reg r )
{
    if ( CpuModel::I8086 == model_ )
        a_.alu_imm( Alu::And, Width::D32, R( r ), static_cast<int32_t>( LinearAddressMask ) );
    else
        a_.alu( Alu::And, Width::D32, r, M( rbx, LinearMask ) );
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

// The ModR/M operand: its register's field in `cpu`, or memory at r12 + rsi. A word at offset
// FFFFh leaves: on the 8086 the ALU forms' (word_wraps) take its high byte from offset 0 of the
// segment, on the 286 every word there raises interrupt 13, as a far pointer's second word there
// does. The direct address never wraps; the decoder leaves the 286's at FFFFh alone.
Operand BlockWriter::rm_operand( const Instruction & d, bool store, bool word_wraps )
{
    if ( !d.memory )
        return Register( d.wide, d.rm() );
    effective_address( d );
    unsigned words = 0; // whose last must not lie past offset FFFFh
    if ( d.wide && !d.direct )
        words = CpuModel::I8086 == model_ ? word_wraps : d.reads_far_pointer() ? 2 : 1;
    if ( 0 != words )
    {
        a_.alu_imm( Alu::Cmp, Width::D32, R( rsi ), static_cast<int32_t>( 0x10000 - 2 * words ) );
        leave_if( A );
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

// LEAVE: SP from BP, then BP popped. An odd BP leaves, as an odd SP does (at FFFFh the 286 faults).
void BlockWriter::leave_frame()
{
    constexpr uint8_t BP = 5;
    a_.movzx( rdi, Width::W16, Register( true, BP ) );
    a_.test_imm( Width::B8, R( rdi ), 1 );
    leave_if( NE );
    sp_in_rdi_ = true;
    pop( r8 );
    a_.mov( Width::W16, Register( true, BP ), r8 );
}

// ENTER size, 0: BP pushed, BP = SP, then the frame's room below it.
void BlockWriter::enter_frame( const Instruction & d )
{
    constexpr uint8_t BP = 5;
    a_.movzx( r8, Width::W16, Register( true, BP ) );
    push( r8 );
    a_.mov( Width::W16, Register( true, BP ), rdi );
    a_.alu_imm( Alu::Sub, Width::W16, Register( true, 4 ), static_cast<int16_t>( d.imm ) );
}

// The 16 bytes of PUSHA or POPA from SP + from_sp on, as eight pushes or pops reach them: in rcx
// their linear address. An odd SP leaves, as do words that wrap at the end of the segment or at
// 1 MB, where they would not lie in order.
Reg BlockWriter::stack_block( int32_t from_sp )
{
    constexpr int32_t Bytes = 16;
    stack_pointer();
    a_.alu_imm( Alu::Cmp, Width::D32, R( rdi ), 0 > from_sp ? Bytes : 0x10000 - Bytes );
    leave_if( 0 > from_sp ? B : A );
    a_.lea( Width::D32, rcx, M( rdi, SegmentBase( SegmentSS ), from_sp ) );
    a_.mov( Width::D32, rax, R( rcx ) );
    a_.alu_imm( Alu::And, Width::D32, R( rax ), static_cast<int32_t>( LinearAddressMask ) );
    a_.alu_imm( Alu::Cmp, Width::D32, R( rax ), static_cast<int32_t>( LinearAddressMask + 1 - Bytes ) );
    leave_if( A );
    wrap_linear( rcx );
    return rcx;
}

// PUSHA: AX, CX, DX, BX, SP as it was, BP, SI and DI, downward; all 16 bytes are guarded first.
void BlockWriter::push_all()
{
    Reg words = stack_block( -16 );
    leave_if_reaches( words, block_.linear - 14, length_ + 14 ); // 16 bytes as one word reaching 14 more
    for ( uint8_t n = 0; n < 8; n++ )                            // AX first, at the top
    {
        int32_t at = 14 - 2 * n;
        if ( 4 == n )
            a_.mov( Width::W16, M( r12, words, at ), rdi );
        else
        {
            a_.movzx( r8, Width::W16, Register( true, n ) );
            a_.mov( Width::W16, M( r12, words, at ), r8 );
        }
    }
    a_.alu_imm( Alu::Sub, Width::W16, R( rdi ), 16 );
    a_.mov( Width::W16, M( rbx, StackPointer ), rdi );
}

// POPA: DI, SI, BP, a word skipped where SP was, BX, DX, CX and AX, upward.
void BlockWriter::pop_all()
{
    Reg words = stack_block( 0 );
    for ( uint8_t n = 0; n < 8; n++ )
    {
        if ( 4 == n )
            continue;
        a_.movzx( r8, Width::W16, M( r12, words, 14 - 2 * n ) );
        a_.mov( Width::W16, Register( true, n ), r8 );
    }
    a_.alu_imm( Alu::Add, Width::W16, R( rdi ), 16 ); // bits 16-31 stay clear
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
        wrap_linear( slots[ i ] );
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
        wrap_linear( rcx );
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
    // the opcodes are tallied in a table kept for the whole block.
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
    // Exits come mostly in the order of the instructions, so the tally grows from the last run.
    if ( executed < tallied_ )
    {
        for ( uint8_t opcode : tallied_opcodes_ )
            tally_[ opcode ] = 0;
        tallied_opcodes_.clear();
        tallied_ = 0;
    }
    for ( ; tallied_ < executed; tallied_++ )
        for ( unsigned unit = 0; unit < insns_[ tallied_ ].units; unit++ )
        {
            uint8_t opcode = insns_[ tallied_ ].counted[ unit ];
            if ( 0 == tally_[ opcode ]++ )
                tallied_opcodes_.push_back( opcode );
        }
    run_opcodes_.clear();
    for ( uint8_t opcode : tallied_opcodes_ )
        run_opcodes_.emplace_back( opcode, tally_[ opcode ] );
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
    std::stable_sort( leave_jumps_.begin(), leave_jumps_.end(), []( const auto & a, const auto & b ) { return a.first < b.first; } );
    auto jump = leave_jumps_.begin();
    for ( size_t i = 0; i < insns_.size(); i++ )
    {
        if ( jump != leave_jumps_.end() && i == jump->first )
        {
            for ( ; jump != leave_jumps_.end() && i == jump->first; ++jump )
                a_.bind( jump->second, a_.position() );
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

// A call of a function of the emulator, which works on `cpu` itself, its arguments already in
// abi::Arguments (the frame of the way in has its shadow space and alignment): the caller-saved
// segment bases are loaded again after it, and SP from cpu.
void BlockWriter::call_out( uintptr_t function )
{
    a_.mov_imm64( rax, function );
    a_.call( rax );
    segment_written( SegmentDS );
    segment_written( SegmentSS );
    sp_in_rdi_ = false;
}

// FLAGS from the flags of `cpu` into r8, and into cpu.flags as the reference loop keeps it;
// `scratch` is used on the way.
void BlockWriter::build_flags( Reg scratch )
{
    a_.mov_imm( Width::D32, R( r8 ), CpuModel::I8086 == model_ ? FlagsAlwaysSet : FlagsAlwaysSet80286 );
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

void BlockWriter::instruction( const Instruction & d )
{
    Width w = W( d.wide );
    switch ( d.kind )
    {
        case Kind::AluRm:
        case Kind::AluAccImm:
        case Kind::AluRmImm: alu( d ); return;
        case Kind::IncReg:
            a_.inc( Width::W16, Register( true, d.opcode & 7 ) );
            flags_set( d );
            return;
        case Kind::DecReg:
            a_.dec( Width::W16, Register( true, d.opcode & 7 ) );
            flags_set( d );
            return;
        case Kind::PushReg:
            a_.movzx( r8, Width::W16, Register( true, d.opcode & 7 ) );
            if ( 0x54 == d.opcode && CpuModel::I8086 == model_ ) // the 286 pushes SP as it was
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
            side_exits_.push_back(
                { a_.jcc( c ), pending_flags_, current_ + 1, static_cast<uint16_t>( d.next_ip + d.imm ), d.taken_cycles } );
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
        case Kind::TestAccImm:
            a_.test_imm( w, Register( d.wide, 0 ), d.imm );
            flags_set( d );
            return;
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
        case Kind::MovRegImm: a_.mov_imm( w, Register( d.wide, d.opcode & 7 ), d.imm ); return;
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
                case 0xF8:
                case 0xF9: a_.mov_imm( Width::B8, M( rbx, CarryFlag ), d.opcode & 1 ); return;
                case 0xFA:
                case 0xFB: a_.mov_imm( Width::B8, M( rbx, Field( offsetof( i8086, fInterrupt ) ) ), d.opcode & 1 ); return;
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
            if ( CpuModel::I80286 == model_ && ( d.opcode & 1 ) )
                even_string_indexes( d ); // no word element at offset FFFFh, where the 286 faults
            a_.mov_imm( Width::D32, R( abi::Arguments[ 0 ] ), d.opcode );
            a_.mov_imm( Width::D32, R( abi::Arguments[ 1 ] ), d.repeat );
            a_.mov_imm( Width::D32, R( abi::Arguments[ 2 ] ), d.override );
            call_out( reinterpret_cast<uintptr_t>( &i8086::repeated_string ) );
            a_.alu( Alu::Add, Width::Q64, r13, R( rax ) );
            exit_to( d.next_ip );
            return;
        case Kind::ShiftCalled: shift_called( d ); return;
        case Kind::PushFlags: push_flags(); return;
        case Kind::PopFlags: pop_flags(); return;
        case Kind::DecimalAdjust:
            a_.mov_imm( Width::D32, R( abi::Arguments[ 0 ] ), d.opcode );
            a_.mov_imm( Width::D32, R( abi::Arguments[ 1 ] ), d.imm );
            call_out( CpuModel::I8086 == model_ ? reinterpret_cast<uintptr_t>( &i8086::decimal_adjust )
                                                : reinterpret_cast<uintptr_t>( &i8086::decimal_adjust_80286 ) );
            return;
        case Kind::PortIn:
        case Kind::PortOut: port( d ); return;
        case Kind::PushImm:
            a_.mov_imm( Width::D32, R( r8 ), d.imm );
            push( r8 );
            return;
        case Kind::ImulImm: imul_immediate( d ); return;
        case Kind::Leave: leave_frame(); return;
        case Kind::Enter: enter_frame( d ); return;
        case Kind::PushAll: push_all(); return;
        case Kind::PopAll: pop_all(); return;
    }
}

} // namespace translator
