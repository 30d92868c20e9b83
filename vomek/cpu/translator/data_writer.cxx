// Strings, FLAGS and ports in translated code: one element of a string instruction, PUSHF and
// POPF, and IN and OUT through the host's port handlers.

#include "cpu/translator/block_writer.hxx"

namespace translator
{

// The linear address of SI or DI in `segment` into r. With `wide`, a word that wraps at the end of
// the segment or at 1 MB, which the string instructions move byte by byte, leaves.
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

// Leaves where an index register a word string instruction uses is odd: only then can one of its
// elements lie at offset FFFFh.
void BlockWriter::even_string_indexes( const Instruction & d )
{
    constexpr uint8_t SI = 6, DI = 7;
    uint8_t operation = d.opcode & 0xFE;
    bool source = 0xA4 == operation || 0xA6 == operation || 0xAC == operation;
    bool destination = 0xAC != operation;
    a_.mov_imm( Width::D32, R( rax ), 0 );
    if ( source )
        a_.alu( Alu::Or, Width::W16, rax, Register( true, SI ) );
    if ( destination )
        a_.alu( Alu::Or, Width::W16, rax, Register( true, DI ) );
    a_.test_imm( Width::B8, R( rax ), 1 );
    leave_if( NE );
}

// One element of a string instruction, upward only: DF set leaves.
void BlockWriter::string( const Instruction & d )
{
    constexpr uint8_t SI = 6, DI = 7;
    Width w = W( d.wide );
    int32_t size = d.wide ? 2 : 1;
    a_.alu_imm( Alu::Cmp, Width::B8, M( rbx, Field( offsetof( i8086, fDirection ) ) ), 0 );
    leave_if( NE );
    // A word read at offset FFFFh: the 8086 reads on past it, the 286 faults.
    const bool reads_wrap = d.wide && CpuModel::I80286 == model_;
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
            string_address( rsi, SI, d.segment, reads_wrap );
            load( w, rcx, M( r12, rsi ) );
            a_.mov( w, Register( d.wide, 0 ), rcx );
            a_.alu_imm( Alu::Add, Width::W16, Register( true, SI ), size );
            return;
        case 0xA6: // CMPS: source - destination
            string_address( rsi, SI, d.segment, reads_wrap );
            string_address( rdx, DI, SegmentES, reads_wrap );
            load( w, rcx, M( r12, rsi ) );
            load( w, rdx, M( r12, rdx ) );
            a_.alu_imm( Alu::Add, Width::W16, Register( true, SI ), size );
            a_.alu_imm( Alu::Add, Width::W16, Register( true, DI ), size );
            a_.alu( Alu::Cmp, w, R( rcx ), rdx );
            flags_set( d );
            return;
        default: // SCAS: accumulator - destination
            string_address( rdx, DI, SegmentES, reads_wrap );
            load( w, rcx, M( r12, rdx ) );
            a_.alu_imm( Alu::Add, Width::W16, Register( true, DI ), size );
            a_.alu( Alu::Cmp, w, Register( d.wide, 0 ), rcx );
            flags_set( d );
            return;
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
        a_.movzx( abi::Arguments[ 0 ], Width::W16, Register( true, 2 ) );
    else
        a_.mov_imm( Width::D32, R( abi::Arguments[ 0 ] ), d.imm );
    uintptr_t handler;
    if ( Kind::PortIn == d.kind )
        handler = d.wide ? reinterpret_cast<uintptr_t>( &i8086_invoke_in_word )
                         : reinterpret_cast<uintptr_t>( &i8086_invoke_in_byte );
    else
    {
        a_.movzx( abi::Arguments[ 1 ], W( d.wide ), Register( d.wide, 0 ) );
        handler = d.wide ? reinterpret_cast<uintptr_t>( &i8086_invoke_out_word )
                         : reinterpret_cast<uintptr_t>( &i8086_invoke_out_byte );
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

} // namespace translator
