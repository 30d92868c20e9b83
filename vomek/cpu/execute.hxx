#pragma once
// Decoding and the map from each first opcode byte to its instruction: the reference loop
// (emulate.cxx). Instructions that do not transfer control leave IP to the loop, which adds the
// length (_bc) the decoding grew to.

#include "cpu/instructions.hxx"
#include "cpu/opcodes_80286.hxx"

#include <utility>

template <CpuModel M> inline constexpr uint8_t JumpTakenCycles = CpuModel::I8086 == M ? 12 : 4;
template <CpuModel M> inline constexpr uint8_t LoopneTakenCycles = CpuModel::I8086 == M ? 14 : 4;
template <CpuModel M> inline constexpr uint8_t IntoTakenCycles = CpuModel::I8086 == M ? 69 : 21;
inline constexpr uint8_t LongestInstruction = 6; // opcode, ModR/M, disp16, imm16
// The host trap is honoured only inside the first 4 KB, where the interrupt stubs live.
inline constexpr uint32_t HostTrapLimit = 0x1000;

[[gnu::always_inline]] inline void i8086::follow_code_segment( CodeSegment & code )
{
    if ( cs != code.segment ) [[unlikely]]
        code = code_segment( cs );
}

// A write to CS moves control like a far jump to the next instruction, so that the loop picks up
// the new code segment.
template <CpuModel M> [[gnu::always_inline]] inline void i8086::code_segment_written( LoopState<M> & state )
{
    state.ip = static_cast<uint16_t>( state.ip + state._bc );
    state.control_moved_far();
}

// The instruction's bytes at IP at_ip of the code segment `code`, which must describe CS.
[[gnu::always_inline]] inline const uint8_t * i8086::instruction_bytes( const CodeSegment & code, uint16_t at_ip )
{
    const uint8_t * pcode = code.base + at_ip;
    if ( reinterpret_cast<uintptr_t>( pcode ) > code.last_address ) [[unlikely]]
    {
        ip = at_ip;
        return fetch_across_boundary();
    }
    return pcode;
}

template <CpuModel M> [[gnu::always_inline]] inline void i8086::mov_sreg_modrm( LoopState<M> & state )
{
    uint8_t * rm = get_rm_ptr<uint16_t>( state );
    if ( state.rm_is_memory() )
        state.cycles += MovMemoryCycles<M>;
    // Only bits 0-1 of _reg name the segment register, so /4-/7 are ES-DS again.
    if ( state.toreg() )
    {
        seg_reg( state.reg() ) = load16( rm );
        if ( SegmentCS == ( state.reg() & 3 ) )
            code_segment_written( state );
    }
    else
        store16( rm, seg_reg( state.reg() ) );
}

template <CpuModel M> [[gnu::always_inline]] inline void i8086::lea( LoopState<M> & state )
{
    if ( !state.rm_is_memory() )
        unhandled_instruction( state._pcode, state.ip );
    state._bc = 2;
    uint16_t unused_segment_value;
    *reg16_pointers[ state.reg() ] = rm_offset( state, unused_segment_value );
}

// LES and LDS: the register from the operand, the segment register from the word after it.
template <CpuModel M> [[gnu::always_inline]] inline void i8086::load_far_pointer( LoopState<M> & state, uint8_t segment_number )
{
    if ( !state.rm_is_memory() )
        unhandled_instruction( state._pcode, state.ip );
    uint8_t * p = get_rm_ptr<uint16_t>( state );
    uint16_t offset = read_word( state, p );
    seg_reg( segment_number ) = add_two_wrap( p, state._effective_offset );
    *reg16_pointers[ state.reg() ] = offset;
}

// The word is popped before the operand address is formed, so [SP] forms see the new SP.
template <CpuModel M> [[gnu::always_inline]] inline void i8086::pop_rm( LoopState<M> & state )
{
    uint16_t v = pop<WrapOf<M>>();
    uint8_t * rm = get_rm_ptr<uint16_t>( state );
    if ( state.rm_is_memory() )
        state.cycles += PopRmMemoryCycles<M>;
    store16( rm, v );
}

// CRC loops and byte counters use INC/DEC on byte registers often enough to keep it inline.
template <CpuModel M> [[gnu::always_inline]] inline void i8086::inc_dec_group8( LoopState<M> & state )
{
    uint8_t * rm = get_rm_ptr<uint8_t>( state );
    if ( state.rm_is_memory() )
        state.cycles += IncDecByteMemoryCycles<M>;
    *rm = 0 == state.reg() ? op_inc<uint8_t>( *rm ) : op_dec<uint8_t>( *rm );
}

// Group FFh extra cycles by _reg: register operand, memory operand.
template <CpuModel M> inline constexpr uint8_t WordGroupCycles[ 8 ][ 2 ] = {
    { 21, 21 }, { 21, 21 }, { 18, 27 }, { 34, 51 }, { 13, 16 }, { 16, 25 }, { 22, 22 }, { 22, 22 },
};
template <> inline constexpr uint8_t WordGroupCycles<CpuModel::I80286>[ 8 ][ 2 ] = {
    { 0, 5 }, { 0, 5 }, { 5, 9 }, { 14, 14 }, { 5, 9 }, { 13, 13 }, { 1, 3 }, { 1, 3 },
};

template <CpuModel M> [[gnu::always_inline]] inline void i8086::word_group( LoopState<M> & state )
{
    uint8_t * rm = get_rm_ptr<uint16_t>( state );
    state.cycles += WordGroupCycles<M>[ state.reg() ][ state.rm_is_memory() ];
    switch ( state.reg() )
    {
        case 0: store16( rm, op_inc<uint16_t>( load16( rm ) ) ); break;
        case 1: store16( rm, op_dec<uint16_t>( load16( rm ) ) ); break;
        case 2:
        {
            uint16_t target = load16( rm );
            push<WrapOf<M>>( static_cast<uint16_t>( state.ip + state._bc ) );
            jump_to( state, target );
            break;
        }
        case 3:
        {
            if ( !state.rm_is_memory() ) // CALL far needs a memory operand
                unhandled_instruction( state._pcode, state.ip );
            uint16_t target_ip = load16( rm );
            uint16_t target_cs = load16( rm + 2 );
            push<WrapOf<M>>( cs );
            push<WrapOf<M>>( static_cast<uint16_t>( state.ip + state._bc ) );
            jump_far( state, target_cs, target_ip );
            break;
        }
        case 4: jump_to( state, load16( rm ) ); break;
        case 5:
            if ( !state.rm_is_memory() ) // JMP far needs a memory operand
                unhandled_instruction( state._pcode, state.ip );
            jump_far( state, load16( rm + 2 ), load16( rm ) );
            break;
        default:
            // PUSH SP pushes the value SP has after the decrement. The operand is SP itself.
            if ( reinterpret_cast<uint8_t *>( &sp ) == rm )
                push<WrapOf<M>>( static_cast<uint16_t>( sp - 2 ) );
            else
                push<WrapOf<M>>( load16( rm ) );
            break;
    }
}

// 40h-4Fh. Like every register-numbered opcode, each has its own case with the register as a
// constant, which spares decoding it at run time.
[[gnu::always_inline]] inline void i8086::inc_reg16( uint8_t reg ) { word_reg( reg ) = op_inc<uint16_t>( word_reg( reg ) ); }

[[gnu::always_inline]] inline void i8086::dec_reg16( uint8_t reg ) { word_reg( reg ) = op_dec<uint16_t>( word_reg( reg ) ); }

template <CpuModel M>
[[gnu::always_inline]] inline void i8086::software_interrupt( LoopState<M> & state, uint8_t vector, uint8_t instruction_length )
{
    ip = state.ip;
    op_interrupt( vector, instruction_length );
    state.ip = ip;
    state.control_moved_far();
}

// Vector 0 with the full length of the instruction: the handler returns past it.
template <CpuModel M> [[gnu::always_inline]] inline void i8086::divide_error( LoopState<M> & state )
{
    software_interrupt( state, 0, state._bc );
}

// CD nn: an ordinary software interrupt, or the host trap (INT 69h followed by the number).
template <CpuModel M> [[gnu::always_inline]] inline void i8086::int_imm( LoopState<M> & state )
{
    state._bc = 2;
    if ( i8086_interrupt_syscall == state._b1() && fSyscallEnabled && wrapped_linear( cs, state.ip ) < HostTrapLimit )
    {
        ip = state.ip; // the services work on the registers, IP included
        if ( host_trap( state._pcode[ 2 ] ) )
            state._bc = 3;
        else
        {
            state.ip = ip;
            state.control_moved_far();
        }
    }
    else
        software_interrupt( state, state._b1(), 2 );
}

// Taken: IP = IP + 2 + rel8, else the next instruction. Without a branch: the guest's outcome
// is as hard for the host to predict as it is frequent.
template <CpuModel M> [[gnu::always_inline]] inline void i8086::jump_if( LoopState<M> & state, bool taken )
{
    state.ip = static_cast<uint16_t>( state.ip + 2 + ( taken ? static_cast<int8_t>( state._b1() ) : 0 ) );
    state.cycles += taken ? JumpTakenCycles<M> : 0;
    state._bc = 0;
}

// E0h LOOPNE, E1h LOOPE, E2h LOOP, E3h JCXZ.
// Each has its own case, so the opcode is a constant and only its own test remains.
template <uint8_t opcode, CpuModel M> [[gnu::always_inline]] inline void i8086::loop_instruction( LoopState<M> & state )
{
    state._bc = 2;
    bool taken;
    if constexpr ( 0xE3 == opcode )
        taken = 0 == cx;
    else
    {
        cx--;
        taken = 0 != cx && ( 0xE2 == opcode || fZero == ( 0xE1 == opcode ) );
    }
    if ( taken )
    {
        state.cycles += 0xE0 == opcode ? LoopneTakenCycles<M> : JumpTakenCycles<M>;
        jump_to( state, static_cast<uint16_t>( state.ip + 2 + static_cast<int8_t>( state._b1() ) ) );
    }
}

template <CpuModel M> [[gnu::always_inline]] inline void i8086::xlat( LoopState<M> & state )
{
    uint8_t segment = SegmentDS;
    if ( NoPrefix != prefix_segment_override )
    {
        segment = prefix_segment_override;
        state.cycles += SegmentOverrideCycles<M>;
    }
    set_al( mbyte<WrapOf<M>>( seg_reg( segment ), static_cast<uint16_t>( bx + al() ) ) );
}

// No coprocessor: the operand is decoded for its length and cycles only.
template <CpuModel M> [[gnu::always_inline]] inline void i8086::esc( LoopState<M> & state )
{
    state._bc = 2;
    if ( state.rm_is_memory() )
        rm_memory_pointer( state );
}

// Every byte value has a case of its own, with register numbers as constants, so the compiler
// builds one jump table over the whole switch and no case decodes its register at run time.
// The 286 takes its own opcodes aside first; the 8086 has no such test.
template <CpuModel M> [[gnu::always_inline]] inline i8086::Step i8086::execute_instruction( size_t opcode, LoopState<M> & state )
{
    if constexpr ( CpuModel::I80286 == M )
    {
        // Only five prefixes or more can make an instruction too long.
        const auto prefixes = static_cast<uint16_t>( state.ip - fault_ip );
        if ( prefixes >= LongestInstruction80286 - LongestInstruction + 1 && too_long_80286( state, prefixes ) )
            return Step::Transfer;
        if ( WordAccess::None != word_access_of_80286.access[ opcode ] && word_access_wraps( state, opcode ) )
            return Step::Transfer;
        if ( opcodes_of_80286.differs[ opcode ] )
            return execute_80286( opcode, state );
    }
    switch ( opcode )
    {
        case 0x00: alu_modrm<uint8_t, AluOp::Add, Direction::ToRm>( state ); break;
        case 0x01: alu_modrm<uint16_t, AluOp::Add, Direction::ToRm>( state ); break;
        case 0x02: alu_modrm<uint8_t, AluOp::Add, Direction::ToReg>( state ); break;
        case 0x03: alu_modrm<uint16_t, AluOp::Add, Direction::ToReg>( state ); break;
        case 0x04: alu_acc_imm<uint8_t, AluOp::Add>( state ); break;
        case 0x05: alu_acc_imm<uint16_t, AluOp::Add>( state ); break;
        case 0x08: alu_modrm<uint8_t, AluOp::Or, Direction::ToRm>( state ); break;
        case 0x09: alu_modrm<uint16_t, AluOp::Or, Direction::ToRm>( state ); break;
        case 0x0A: alu_modrm<uint8_t, AluOp::Or, Direction::ToReg>( state ); break;
        case 0x0B: alu_modrm<uint16_t, AluOp::Or, Direction::ToReg>( state ); break;
        case 0x0C: alu_acc_imm<uint8_t, AluOp::Or>( state ); break;
        case 0x0D: alu_acc_imm<uint16_t, AluOp::Or>( state ); break;
        case 0x10: alu_modrm<uint8_t, AluOp::Adc, Direction::ToRm>( state ); break;
        case 0x11: alu_modrm<uint16_t, AluOp::Adc, Direction::ToRm>( state ); break;
        case 0x12: alu_modrm<uint8_t, AluOp::Adc, Direction::ToReg>( state ); break;
        case 0x13: alu_modrm<uint16_t, AluOp::Adc, Direction::ToReg>( state ); break;
        case 0x14: alu_acc_imm<uint8_t, AluOp::Adc>( state ); break;
        case 0x15: alu_acc_imm<uint16_t, AluOp::Adc>( state ); break;
        case 0x18: alu_modrm<uint8_t, AluOp::Sbb, Direction::ToRm>( state ); break;
        case 0x19: alu_modrm<uint16_t, AluOp::Sbb, Direction::ToRm>( state ); break;
        case 0x1A: alu_modrm<uint8_t, AluOp::Sbb, Direction::ToReg>( state ); break;
        case 0x1B: alu_modrm<uint16_t, AluOp::Sbb, Direction::ToReg>( state ); break;
        case 0x1C: alu_acc_imm<uint8_t, AluOp::Sbb>( state ); break;
        case 0x1D: alu_acc_imm<uint16_t, AluOp::Sbb>( state ); break;
        case 0x20: alu_modrm<uint8_t, AluOp::And, Direction::ToRm>( state ); break;
        case 0x21: alu_modrm<uint16_t, AluOp::And, Direction::ToRm>( state ); break;
        case 0x22: alu_modrm<uint8_t, AluOp::And, Direction::ToReg>( state ); break;
        case 0x23: alu_modrm<uint16_t, AluOp::And, Direction::ToReg>( state ); break;
        case 0x24: alu_acc_imm<uint8_t, AluOp::And>( state ); break;
        case 0x25: alu_acc_imm<uint16_t, AluOp::And>( state ); break;
        case 0x28: alu_modrm<uint8_t, AluOp::Sub, Direction::ToRm>( state ); break;
        case 0x29: alu_modrm<uint16_t, AluOp::Sub, Direction::ToRm>( state ); break;
        case 0x2A: alu_modrm<uint8_t, AluOp::Sub, Direction::ToReg>( state ); break;
        case 0x2B: alu_modrm<uint16_t, AluOp::Sub, Direction::ToReg>( state ); break;
        case 0x2C: alu_acc_imm<uint8_t, AluOp::Sub>( state ); break;
        case 0x2D: alu_acc_imm<uint16_t, AluOp::Sub>( state ); break;
        case 0x30: alu_modrm<uint8_t, AluOp::Xor, Direction::ToRm>( state ); break;
        case 0x31: alu_modrm<uint16_t, AluOp::Xor, Direction::ToRm>( state ); break;
        case 0x32: alu_modrm<uint8_t, AluOp::Xor, Direction::ToReg>( state ); break;
        case 0x33: alu_modrm<uint16_t, AluOp::Xor, Direction::ToReg>( state ); break;
        case 0x34: alu_acc_imm<uint8_t, AluOp::Xor>( state ); break;
        case 0x35: alu_acc_imm<uint16_t, AluOp::Xor>( state ); break;
        case 0x38: alu_modrm<uint8_t, AluOp::Cmp, Direction::ToRm>( state ); break;
        case 0x39: alu_modrm<uint16_t, AluOp::Cmp, Direction::ToRm>( state ); break;
        case 0x3A: alu_modrm<uint8_t, AluOp::Cmp, Direction::ToReg>( state ); break;
        case 0x3B: alu_modrm<uint16_t, AluOp::Cmp, Direction::ToReg>( state ); break;
        case 0x3C: alu_acc_imm<uint8_t, AluOp::Cmp>( state ); break;
        case 0x3D: alu_acc_imm<uint16_t, AluOp::Cmp>( state ); break;
        case 0x06:
        case 0x0E:
        case 0x16:
        case 0x1E: push<WrapOf<M>>( seg_reg( static_cast<uint8_t>( opcode >> 3 ) ) ); break;
        case 0x07:
        case 0x17:
        case 0x1F: seg_reg( static_cast<uint8_t>( opcode >> 3 ) ) = pop<WrapOf<M>>(); break;
        case 0x0F: // POP CS
            cs = pop<WrapOf<M>>();
            code_segment_written( state );
            break;
        case 0x26:
        case 0x2E:
        case 0x36:
        case 0x3E: prefix_segment_override = static_cast<uint8_t>( ( opcode >> 3 ) & 3 ); return Step::Prefix;
        case 0x27: op_daa(); break;
        case 0x2F: op_das(); break;
        case 0x37: op_aaa(); break;
        case 0x3F: op_aas(); break;
        case 0x40: inc_reg16( 0 ); break;
        case 0x41: inc_reg16( 1 ); break;
        case 0x42: inc_reg16( 2 ); break;
        case 0x43: inc_reg16( 3 ); break;
        case 0x44: inc_reg16( 4 ); break;
        case 0x45: inc_reg16( 5 ); break;
        case 0x46: inc_reg16( 6 ); break;
        case 0x47: inc_reg16( 7 ); break;
        case 0x48: dec_reg16( 0 ); break;
        case 0x49: dec_reg16( 1 ); break;
        case 0x4A: dec_reg16( 2 ); break;
        case 0x4B: dec_reg16( 3 ); break;
        case 0x4C: dec_reg16( 4 ); break;
        case 0x4D: dec_reg16( 5 ); break;
        case 0x4E: dec_reg16( 6 ); break;
        case 0x4F: dec_reg16( 7 ); break;
        case 0x50: push<WrapOf<M>>( word_reg( 0 ) ); break;
        case 0x51: push<WrapOf<M>>( word_reg( 1 ) ); break;
        case 0x52: push<WrapOf<M>>( word_reg( 2 ) ); break;
        case 0x53: push<WrapOf<M>>( word_reg( 3 ) ); break;
        case 0x54: push<WrapOf<M>>( static_cast<uint16_t>( sp - 2 ) ); break; // the value after the decrement
        case 0x55: push<WrapOf<M>>( word_reg( 5 ) ); break;
        case 0x56: push<WrapOf<M>>( word_reg( 6 ) ); break;
        case 0x57: push<WrapOf<M>>( word_reg( 7 ) ); break;
        case 0x58: word_reg( 0 ) = pop<WrapOf<M>>(); break;
        case 0x59: word_reg( 1 ) = pop<WrapOf<M>>(); break;
        case 0x5A: word_reg( 2 ) = pop<WrapOf<M>>(); break;
        case 0x5B: word_reg( 3 ) = pop<WrapOf<M>>(); break;
        case 0x5C: word_reg( 4 ) = pop<WrapOf<M>>(); break;
        case 0x5D: word_reg( 5 ) = pop<WrapOf<M>>(); break;
        case 0x5E: word_reg( 6 ) = pop<WrapOf<M>>(); break;
        case 0x5F: word_reg( 7 ) = pop<WrapOf<M>>(); break;
        // 60h-6Fh act exactly as 70h-7Fh.
        case 0x60:
        case 0x70: jump_if( state, fOverflow ); break;
        case 0x61:
        case 0x71: jump_if( state, !fOverflow ); break;
        case 0x62:
        case 0x72: jump_if( state, fCarry ); break;
        case 0x63:
        case 0x73: jump_if( state, !fCarry ); break;
        case 0x64:
        case 0x74: jump_if( state, fZero ); break;
        case 0x65:
        case 0x75: jump_if( state, !fZero ); break;
        case 0x66:
        case 0x76: jump_if( state, fCarry || fZero ); break;
        case 0x67:
        case 0x77: jump_if( state, !( fCarry || fZero ) ); break;
        case 0x68:
        case 0x78: jump_if( state, fSign ); break;
        case 0x69:
        case 0x79: jump_if( state, !fSign ); break;
        case 0x6A:
        case 0x7A: jump_if( state, fParityEven ); break;
        case 0x6B:
        case 0x7B: jump_if( state, !fParityEven ); break;
        case 0x6C:
        case 0x7C: jump_if( state, fSign != fOverflow ); break;
        case 0x6D:
        case 0x7D: jump_if( state, fSign == fOverflow ); break;
        case 0x6E:
        case 0x7E: jump_if( state, fZero || fSign != fOverflow ); break;
        case 0x6F:
        case 0x7F: jump_if( state, !( fZero || fSign != fOverflow ) ); break;
        case 0x80:
        case 0x82: alu_modrm_imm<uint8_t, uint8_t>( state ); break;
        case 0x81: alu_modrm_imm<uint16_t, uint16_t>( state ); break;
        case 0x83: alu_modrm_imm<uint16_t, uint8_t>( state ); break;
        case 0x84: test_modrm<uint8_t>( state ); break;
        case 0x85: test_modrm<uint16_t>( state ); break;
        case 0x86: xchg_modrm<uint8_t>( state ); break;
        case 0x87: xchg_modrm<uint16_t>( state ); break;
        case 0x88: mov_modrm<uint8_t, Direction::ToRm>( state ); break;
        case 0x89: mov_modrm<uint16_t, Direction::ToRm>( state ); break;
        case 0x8A: mov_modrm<uint8_t, Direction::ToReg>( state ); break;
        case 0x8B: mov_modrm<uint16_t, Direction::ToReg>( state ); break;
        case 0x8C:
        case 0x8E: mov_sreg_modrm( state ); break;
        case 0x8D: lea( state ); break;
        case 0x8F: pop_rm( state ); break;
        case 0x90: break; // NOP is XCHG AX,AX
        case 0x91: std::swap( ax, word_reg( 1 ) ); break;
        case 0x92: std::swap( ax, word_reg( 2 ) ); break;
        case 0x93: std::swap( ax, word_reg( 3 ) ); break;
        case 0x94: std::swap( ax, word_reg( 4 ) ); break;
        case 0x95: std::swap( ax, word_reg( 5 ) ); break;
        case 0x96: std::swap( ax, word_reg( 6 ) ); break;
        case 0x97: std::swap( ax, word_reg( 7 ) ); break;
        case 0x98: set_ah( ( al() & 0x80 ) ? 0xFF : 0 ); break;
        case 0x99: dx = ( ax & 0x8000 ) ? 0xFFFF : 0; break;
        case 0x9A:
        {
            uint16_t target_ip = load16( state._pcode + 1 );
            uint16_t target_cs = load16( state._pcode + 3 );
            push<WrapOf<M>>( cs );
            push<WrapOf<M>>( static_cast<uint16_t>( state.ip + 5 ) );
            jump_far( state, target_cs, target_ip );
            break;
        }
        case 0x9B: break; // WAIT: no coprocessor to wait for
        case 0x9C:
            materializeFlags();
            push<WrapOf<M>>( flags );
            break;
        case 0x9D: set_flags( pop<WrapOf<M>>() ); break;
        case 0x9E:
        {
            uint8_t v = ah();
            fSign = v & 0x80;
            fZero = v & 0x40;
            fAuxCarry = v & 0x10;
            fParityEven = v & 0x04;
            fCarry = v & 0x01;
            break;
        }
        case 0x9F: set_ah( lahf_value() ); break;
        case 0xA0:
        case 0xA2: mov_acc_moffs<uint8_t>( state ); break;
        case 0xA1:
        case 0xA3: mov_acc_moffs<uint16_t>( state ); break;
        case 0xA4: state.cycles += string_instruction<uint8_t, StringOp::Movs>(); break;
        case 0xA5: state.cycles += string_instruction<uint16_t, StringOp::Movs>(); break;
        case 0xA6: state.cycles += string_instruction<uint8_t, StringOp::Cmps>(); break;
        case 0xA7: state.cycles += string_instruction<uint16_t, StringOp::Cmps>(); break;
        case 0xA8: test_acc_imm<uint8_t>( state ); break;
        case 0xA9: test_acc_imm<uint16_t>( state ); break;
        case 0xAA: state.cycles += string_instruction<uint8_t, StringOp::Stos>(); break;
        case 0xAB: state.cycles += string_instruction<uint16_t, StringOp::Stos>(); break;
        case 0xAC: state.cycles += string_instruction<uint8_t, StringOp::Lods>(); break;
        case 0xAD: state.cycles += string_instruction<uint16_t, StringOp::Lods>(); break;
        case 0xAE: state.cycles += string_instruction<uint8_t, StringOp::Scas>(); break;
        case 0xAF: state.cycles += string_instruction<uint16_t, StringOp::Scas>(); break;
        case 0xB0: mov_reg_imm<uint8_t>( state, 0 ); break;
        case 0xB1: mov_reg_imm<uint8_t>( state, 1 ); break;
        case 0xB2: mov_reg_imm<uint8_t>( state, 2 ); break;
        case 0xB3: mov_reg_imm<uint8_t>( state, 3 ); break;
        case 0xB4: mov_reg_imm<uint8_t>( state, 4 ); break;
        case 0xB5: mov_reg_imm<uint8_t>( state, 5 ); break;
        case 0xB6: mov_reg_imm<uint8_t>( state, 6 ); break;
        case 0xB7: mov_reg_imm<uint8_t>( state, 7 ); break;
        case 0xB8: mov_reg_imm<uint16_t>( state, 0 ); break;
        case 0xB9: mov_reg_imm<uint16_t>( state, 1 ); break;
        case 0xBA: mov_reg_imm<uint16_t>( state, 2 ); break;
        case 0xBB: mov_reg_imm<uint16_t>( state, 3 ); break;
        case 0xBC: mov_reg_imm<uint16_t>( state, 4 ); break;
        case 0xBD: mov_reg_imm<uint16_t>( state, 5 ); break;
        case 0xBE: mov_reg_imm<uint16_t>( state, 6 ); break;
        case 0xBF: mov_reg_imm<uint16_t>( state, 7 ); break;
        case 0xC0:
        case 0xC2: // C0h is an alias of RET imm16
        {
            uint16_t release = load16( state._pcode + 1 );
            jump_to( state, pop<WrapOf<M>>() );
            sp = static_cast<uint16_t>( sp + release );
            break;
        }
        case 0xC1:
        case 0xC3: jump_to( state, pop<WrapOf<M>>() ); break;
        case 0xC4: load_far_pointer( state, SegmentES ); break;
        case 0xC5: load_far_pointer( state, SegmentDS ); break;
        case 0xC6: mov_rm_imm<uint8_t>( state ); break;
        case 0xC7: mov_rm_imm<uint16_t>( state ); break;
        case 0xC8:
        case 0xCA: // C8h is an alias of RETF imm16
        {
            uint16_t release = load16( state._pcode + 1 );
            uint16_t target_ip = pop<WrapOf<M>>();
            jump_far( state, pop<WrapOf<M>>(), target_ip );
            sp = static_cast<uint16_t>( sp + release );
            break;
        }
        case 0xC9:
        case 0xCB:
        {
            uint16_t target_ip = pop<WrapOf<M>>();
            jump_far( state, pop<WrapOf<M>>(), target_ip );
            break;
        }
        case 0xCC:
            software_interrupt( state, 3, 1 );
            fIgnoreTrap = true;
            break;
        case 0xCD: int_imm( state ); break;
        case 0xCE:
            if ( fOverflow )
            {
                state.cycles += IntoTakenCycles<M>;
                software_interrupt( state, 4, 1 );
            }
            break;
        case 0xCF:
            iret();
            state.ip = ip;
            state.control_moved_far();
            break;
        case 0xD0: shift_group<uint8_t, false>( state ); break;
        case 0xD1: shift_group<uint16_t, false>( state ); break;
        case 0xD2: shift_group<uint8_t, true>( state ); break;
        case 0xD3: shift_group<uint16_t, true>( state ); break;
        case 0xD4:
            state._bc = 2;
            if ( !op_aam( state._b1() ) )
                divide_error( state );
            break;
        case 0xD5:
            state._bc = 2;
            op_aad( state._b1() );
            break;
        case 0xD6: set_al( fCarry ? 0xFF : 0 ); break; // SALC
        case 0xD7: xlat( state ); break;
        case 0xD8:
        case 0xD9:
        case 0xDA:
        case 0xDB:
        case 0xDC:
        case 0xDD:
        case 0xDE:
        case 0xDF: esc( state ); break;
        case 0xE0: loop_instruction<0xE0>( state ); break;
        case 0xE1: loop_instruction<0xE1>( state ); break;
        case 0xE2: loop_instruction<0xE2>( state ); break;
        case 0xE3: loop_instruction<0xE3>( state ); break;
        case 0xE4:
            state._bc = 2;
            in_port<uint8_t>( state, state._b1() );
            break;
        case 0xE5:
            state._bc = 2;
            in_port<uint16_t>( state, state._b1() );
            break;
        case 0xE6:
            state._bc = 2;
            out_port<uint8_t>( state, state._b1() );
            break;
        case 0xE7:
            state._bc = 2;
            out_port<uint16_t>( state, state._b1() );
            break;
        case 0xE8:
            push<WrapOf<M>>( static_cast<uint16_t>( state.ip + 3 ) );
            jump_to( state, static_cast<uint16_t>( state.ip + 3 + load16( state._pcode + 1 ) ) );
            break;
        case 0xE9: jump_to( state, static_cast<uint16_t>( state.ip + 3 + load16( state._pcode + 1 ) ) ); break;
        case 0xEA: jump_far( state, load16( state._pcode + 3 ), load16( state._pcode + 1 ) ); break;
        case 0xEB: jump_to( state, static_cast<uint16_t>( state.ip + 2 + static_cast<int8_t>( state._b1() ) ) ); break;
        case 0xEC: in_port<uint8_t>( state, dx ); break;
        case 0xED: in_port<uint16_t>( state, dx ); break;
        case 0xEE:
        case 0xEF: break; // OUT DX is ignored; only OUT imm8 reaches the host
        case 0xF0: break; // LOCK: nothing to lock, and it does not carry over
        case 0xF1: unhandled_instruction( state._pcode, state.ip );
        case 0xF2:
        case 0xF3: prefix_repeat_opcode = static_cast<uint8_t>( opcode ); return Step::Prefix;
        case 0xF4:
            ip = state.ip; // IP stays at the HLT
            i8086_invoke_halt();
            return Step::Halt;
        case 0xF5: fCarry = !fCarry; break;
        case 0xF6: math_group<uint8_t>( state ); break;
        case 0xF7: math_group<uint16_t>( state ); break;
        case 0xF8: fCarry = false; break;
        case 0xF9: fCarry = true; break;
        case 0xFA: fInterrupt = false; break;
        case 0xFB: fInterrupt = true; break;
        case 0xFC: fDirection = false; break;
        case 0xFD: fDirection = true; break;
        case 0xFE: inc_dec_group8( state ); break;
        case 0xFF: word_group( state ); break;
        default: __builtin_unreachable();
    }
    if ( 0 == state._bc )
        return state.far_transfer ? Step::Transfer : Step::Next;
    return Step::Next;
}
