// The arithmetic of translated code: the ALU forms, MUL, DIV and their groups, and the shifts and
// rotates by CL, each with the flags and cycles of the reference loop.

#include "cpu/translator/block_writer.hxx"

namespace translator
{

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
        case 0:
        case 1:
            a_.test_imm( w, rm_operand( d, false ), d.imm );
            flags_set( d );
            return;
        case 2: a_.unary( Unary::Not, w, rm_operand( d, true ) ); return;
        case 3:
            a_.unary( Unary::Neg, w, rm_operand( d, true ) );
            flags_set( d );
            return;
        case 4:
        case 5:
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
        default: divide( d, 7 == d.reg() ); return;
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

// SETMO runs the reference loop's shift on the operand in place, its flags stored in `cpu` by it;
// the other shifts and rotates by CL (on the 286 by an immediate too) are the host's own, for
// every count.
// A count in CL adds cycles the block's entry did not see: where the budget may then run out
// before the block's last instruction, the block ends after this one.
void BlockWriter::shift_called( const Instruction & d )
{
    bool by_cl = d.opcode >= 0xD2;
    Operand rm = rm_operand( d, d.memory );
    if ( CpuModel::I80286 == model_ || ( by_cl && 6 != d.reg() ) )
        shift_by_count( d, rm );
    else
    {
        a_.lea( Width::Q64, abi::Arguments[ 0 ], rm );
        a_.mov_imm( Width::D32, R( abi::Arguments[ 1 ] ), d.reg() );
        if ( by_cl )
            a_.movzx( abi::Arguments[ 2 ], Width::B8, Register( false, 1 ) );
        else
            a_.mov_imm( Width::D32, R( abi::Arguments[ 2 ] ), 1 );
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

// IMUL reg, r/m, imm (69h, 6Bh) as the 286 does it: CF and OF where the product does not fit 16
// bits, PF, ZF and SF from the word stored, AF as it was.
void BlockWriter::imul_immediate( const Instruction & d )
{
    uint8_t mask = store_masks_[ current_ ];
    a_.movsx( rax, Width::W16, rm_operand( d, false ) );
    a_.mov_imm( Width::D32, R( rcx ), static_cast<uint32_t>( static_cast<int32_t>( static_cast<int16_t>( d.imm ) ) ) );
    a_.imul( Width::D32, rax, R( rcx ) );
    a_.mov( Width::W16, Register( true, d.reg() ), rax );
    if ( mask & ( FlagC | FlagO ) )
    {
        a_.movsx( rcx, Width::W16, R( rax ) );
        a_.alu( Alu::Cmp, Width::D32, rcx, R( rax ) );
        if ( mask & FlagC )
            a_.setcc( NE, M( rbx, CarryFlag ) );
        if ( mask & FlagO )
            a_.setcc( NE, M( rbx, OverflowFlag ) );
    }
    if ( mask & ( FlagP | FlagZ | FlagS ) )
    {
        a_.test( Width::W16, R( rax ), rax );
        store_flags( mask & ( FlagP | FlagZ | FlagS ) );
    }
}

// A shift or rotate of `rm` by CL as shift_rotate does it, whatever the count (the whole byte, not
// reduced as the host reduces it): 0 changes nothing but word ROL's OF; a rotate goes by its
// residue, taken from 1 up to the width (the width + 1 through CF), so that the host sets CF; SAR
// beyond the width is SAR by the width; SHL and SHR beyond it leave 0 with CF and OF as they were,
// but a byte SHL's CF cleared. The cycles, 4 a bit, count modulo 256 as the reference loop's do.
// The 286's, as shift_rotate_80286 does it, by CL or an immediate modulo 32 (a count of 0 changes
// nothing), with the cycles of a count in CL, 1 a bit; beyond the width SHL and SHR clear CF and OF.
void BlockWriter::shift_by_count( const Instruction & d, Operand rm )
{
    const int32_t width = d.wide ? 16 : 8;
    const bool on_8086 = CpuModel::I8086 == model_;
    Shift op = static_cast<Shift>( d.reg() );
    if ( 0xC0 == ( d.opcode & 0xFE ) ) // the immediate count's cycles are the block's
        a_.mov_imm( Width::D32, R( rcx ), d.imm & ShiftCountMask80286 );
    else
    {
        a_.movzx( rcx, Width::B8, Register( false, 1 ) );
        if ( on_8086 )
        {
            a_.lea( Width::D32, rax, M( rcx, rcx ) );
            a_.alu( Alu::Add, Width::D32, rax, R( rax ) );
            a_.movzx( rax, Width::B8, R( rax ) );
            a_.alu( Alu::Add, Width::Q64, r13, R( rax ) );
        }
        else
        {
            a_.alu_imm( Alu::And, Width::D32, R( rcx ), ShiftCountMask80286 );
            a_.alu( Alu::Add, Width::Q64, r13, R( rcx ) );
        }
    }
    a_.test( Width::D32, R( rcx ), rcx );
    size_t no_count = a_.jcc( E );
    std::vector<size_t> done;
    switch ( op )
    {
        case Shift::Rol:
        case Shift::Ror:
            a_.dec( Width::D32, R( rcx ) );
            a_.alu_imm( Alu::And, Width::D32, R( rcx ), width - 1 );
            a_.inc( Width::D32, R( rcx ) );
            host_rotate( d, rm );
            break;
        case Shift::Rcl:
        case Shift::Rcr:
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
            if ( !on_8086 )
                a_.mov_imm( Width::B8, M( rbx, OverflowFlag ), 0 );
            if ( !on_8086 || ( Shift::Shl == op && !d.wide ) )
                a_.mov_imm( Width::B8, M( rbx, CarryFlag ), 0 );
            a_.alu( Alu::Xor, Width::D32, rdx, R( rdx ) );
            a_.test( Width::D32, R( rdx ), rdx );
            store_flags( FlagP | FlagZ | FlagS );
            break;
        }
    }
    if ( Shift::Rol == op && d.wide && on_8086 )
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
// shift_rotate (or shift_rotate_80286): in 32 bits no bit is lost, so CF of SHL is bit n of the
// result, and the host's own CF is that of SHR and SAR.
void BlockWriter::host_shift( const Instruction & d, Operand rm )
{
    const bool on_8086 = CpuModel::I8086 == model_;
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
        if ( on_8086 )
            a_.alu( Alu::Xor, Width::D32, r8, R( rdx ) ); // OF: the top bit changed
        else
        {
            a_.mov( Width::D32, r8, R( rdx ) ); // OF: the top bit differs from CF, the bit above it
            a_.shift_imm( Shift::Shr, Width::D32, R( r8 ), 1 );
            a_.alu( Alu::Xor, Width::D32, r8, R( rdx ) );
        }
    }
    if ( Shift::Sar == op )
        a_.mov_imm( Width::B8, M( rbx, OverflowFlag ), 0 );
    else
    {
        a_.bt_imm( Width::D32, R( r8 ), top ); // SHR: OF is the top bit before
        a_.setcc( B, M( rbx, OverflowFlag ) );
        if ( Shift::Shr == op && !on_8086 ) // the 286's, after one step only
        {
            a_.alu_imm( Alu::Cmp, Width::D32, R( rcx ), 1 );
            size_t one_step = a_.jcc( E );
            a_.mov_imm( Width::B8, M( rbx, OverflowFlag ), 0 );
            a_.bind( one_step, a_.position() );
        }
    }
    a_.test( w, R( rdx ), rdx );
    store_flags( FlagP | FlagZ | FlagS );
}

// ROL, ROR, RCL or RCR of `rm` by the count in ecx, 1 up to the operand's width, where the host's
// rotation of a byte or word is the 8086's and so is its CF; OF as shift_rotate (or
// shift_rotate_80286) computes it.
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
        case Shift::Rol:
            if ( CpuModel::I8086 == model_ ) // the top bit changed
            {
                a_.alu( Alu::Xor, Width::D32, r8, R( rdx ) );
                break;
            }
            [[fallthrough]]; // the 286's as RCL's
        case Shift::Rcl:     // the top bit differs from CF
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

} // namespace translator
