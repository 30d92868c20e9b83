// Transfers of control in translated code: LOOP, the FFh group, far calls, jumps and returns, INT,
// IRET and the host trap of the interrupt stubs, each leaving the block as the reference loop
// leaves the instruction.

#include "cpu/translator/block_writer.hxx"

namespace translator
{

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
        case 0:
            a_.inc( Width::W16, rm_operand( d, true ) );
            flags_set( d );
            return;
        case 1:
            a_.dec( Width::W16, rm_operand( d, true ) );
            flags_set( d );
            return;
        case 2:
        case 4:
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
        default: // PUSH; the 8086's PUSH SP pushes the value SP has after the decrement
            if ( !d.memory && 4 == d.rm() && CpuModel::I8086 == model_ )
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
// TF and IF cleared, then CS:IP from the vector (on a 286 through the reset table at 0 only). A vector of 0000:0000, the reference loop's
// fatal stop, leaves before anything is pushed; so does a push into the vector's own words,
// which the reference loop reads only after its pushes.
void BlockWriter::interrupt( const Instruction & d )
{
    uint8_t vector = static_cast<uint8_t>( d.imm );
    uint16_t opcode_ip = static_cast<uint16_t>( d.next_ip - 2 );
    if ( 0xCD == d.opcode && i8086_interrupt_syscall == vector && i8086::wrapped_linear( block_.cs, opcode_ip ) < HostTrapLimit )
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
    if ( CpuModel::I80286 == model_ ) // a table LIDT moved, or a vector beyond its limit
    {
        a_.alu_imm( Alu::Cmp, Width::D32, M( rbx, Field( offsetof( i8086, idtr_base ) ) ), 0 );
        leave_if( NE );
        a_.alu_imm( Alu::Cmp, Width::W16, M( rbx, Field( offsetof( i8086, idtr_limit ) ) ), at + 3 );
        leave_if( B );
    }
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
    a_.mov_imm( Width::D32, R( abi::Arguments[ 0 ] ), opcode_ip );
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

} // namespace translator
