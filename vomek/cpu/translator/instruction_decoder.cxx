#include "cpu/translator/instruction_decoder.hxx"

#include "cpu/execute_80286.hxx"

namespace translator
{
namespace
{

// The flags a Jcc condition (the low nibble of its opcode) reads.
constexpr uint8_t ConditionReads[ 8 ] = { FlagO, FlagC, FlagZ, FlagC | FlagZ, FlagS, FlagP, FlagS | FlagO, FlagZ | FlagS | FlagO };

constexpr uint8_t LogicWrites = FlagC | FlagP | FlagZ | FlagS | FlagO;
constexpr uint8_t IncDecWrites = FlagP | FlagA | FlagZ | FlagS | FlagO;

void SetAluFlags( Instruction & d, uint8_t alu_op )
{
    switch ( alu_op )
    {
        case 1:
        case 4:
        case 6: d.writes = LogicWrites; break; // OR, AND, XOR leave AF
        case 2:
        case 3:
            d.reads = FlagC;
            d.writes = AllFlags;
            break; // ADC, SBB
        default: d.writes = AllFlags; break;
    }
}

bool IsSegmentPrefix( uint8_t b ) { return 0x26 == b || 0x2E == b || 0x36 == b || 0x3E == b; }

template <CpuModel M> class Decoder
{
public:
    Decoder( const uint8_t * p, int override_segment, Instruction & d ) : p_( p ), override_( override_segment ), d_( d ) {}

    // The ModR/M byte and its displacement; the EA's cycles, and the override's unless LEA.
    void modrm( bool word, bool counts_override = true )
    {
        d_.modrm = p_[ 1 ];
        d_.wide = word;
        length_ = 2;
        if ( 3 == d_.mod() )
            return;
        d_.memory = true;
        uint8_t rm = d_.rm();
        if constexpr ( CpuModel::I8086 == M )
            d_.cycles += address_cycles_by_modrm.cycles[ d_.modrm ];
        else // as rm_offset counts: base + index + displacement costs one more
            d_.cycles += ( 0 != d_.mod() && rm < 4 ) ? 1 : 0;
        d_.segment = ( 2 == rm || 3 == rm || ( 6 == rm && 0 != d_.mod() ) ) ? SegmentSS : SegmentDS;
        if ( 0 == d_.mod() && 6 == rm )
        {
            d_.direct = true;
            d_.disp = load16( p_ + 2 );
            length_ = 4;
        }
        else if ( 1 == d_.mod() )
        {
            d_.disp = static_cast<uint16_t>( static_cast<int8_t>( p_[ 2 ] ) );
            length_ = 3;
        }
        else if ( 2 == d_.mod() )
        {
            d_.disp = load16( p_ + 2 );
            length_ = 4;
        }
        if ( override_ >= 0 )
        {
            d_.segment = static_cast<uint8_t>( override_ );
            if ( counts_override )
                d_.cycles += SegmentOverrideCycles<M>;
        }
    }
    void imm8() { d_.imm = p_[ length_++ ]; }
    void imm8_signed() { d_.imm = static_cast<uint16_t>( static_cast<int8_t>( p_[ length_++ ] ) ); }
    void imm16()
    {
        d_.imm = load16( p_ + length_ );
        length_ += 2;
    }
    void imm( bool word ) { word ? imm16() : imm8(); }
    void skip_byte() { length_++; }
    void far_segment()
    {
        d_.far_segment = load16( p_ + length_ );
        length_ += 2;
    }
    unsigned length() const { return length_; }

private:
    const uint8_t * p_;
    int override_;
    Instruction & d_;
    unsigned length_ = 1;
};

// Fills in the kind and the operands; false for an instruction left to the reference loop.
template <CpuModel M> bool DecodeOperation( Decoder<M> & dc, const uint8_t * p, int override_segment, Instruction & d )
{
    uint8_t op = p[ 0 ];
    bool word = op & 1;
    if ( op < 0x40 && ( op & 7 ) < 6 )
    {
        SetAluFlags( d, static_cast<uint8_t>( op >> 3 ) );
        if ( ( op & 7 ) < 4 )
        {
            d.kind = Kind::AluRm;
            dc.modrm( word );
            bool to_rm = !( op & 2 );
            if ( to_rm && ( CpuModel::I8086 == M || d.memory ) )
                d.cycles += AluToRmCycles<M>;
            else if ( d.memory )
                d.cycles += AluToRegisterMemoryCycles<M>;
            d.may_leave = d.memory && ( word || ( to_rm && 7 != ( op >> 3 ) ) );
        }
        else
        {
            d.kind = Kind::AluAccImm;
            d.wide = word;
            dc.imm( word );
        }
        return true;
    }
    if ( op >= 0x40 && op < 0x60 )
    {
        static constexpr Kind kinds[ 4 ] = { Kind::IncReg, Kind::DecReg, Kind::PushReg, Kind::PopReg };
        d.kind = kinds[ ( op - 0x40 ) >> 3 ];
        d.wide = true;
        if ( op < 0x50 )
            d.writes = IncDecWrites;
        else
            d.may_leave = true;
        return true;
    }
    if ( op >= 0x60 && op < 0x80 )
    {
        d.kind = Kind::Jcc; // the block goes on after it; the branch leaves it
        d.reads = ConditionReads[ ( op & 0xF ) >> 1 ];
        dc.imm8_signed();
        d.taken_cycles = JumpTakenCycles<M>;
        return true;
    }
    if ( op >= 0xB0 && op < 0xC0 )
    {
        d.kind = Kind::MovRegImm;
        d.wide = op >= 0xB8;
        dc.imm( d.wide );
        return true;
    }
    if ( op >= 0x91 && op <= 0x97 )
    {
        d.kind = Kind::XchgAx;
        d.wide = true;
        return true;
    }
    switch ( op )
    {
        case 0x06:
        case 0x0E:
        case 0x16:
        case 0x1E:
            d.kind = Kind::PushSeg;
            d.may_leave = true;
            return true;
        case 0x07:
        case 0x17:
        case 0x1F:
            d.kind = Kind::PopSeg;
            d.may_leave = true;
            return true;
        case 0x80:
        case 0x81:
        case 0x82:
        case 0x83:
            d.kind = Kind::AluRmImm;
            dc.modrm( 0x81 == op || 0x83 == op );
            if constexpr ( CpuModel::I8086 == M )
                d.cycles += 0x06 == ( d.modrm & 0xC7 ) ? AluImmDirectCycles : AluImmOtherCycles;
            else
                d.cycles += d.memory ? AluImmMemoryCycles80286 : 0;
            if ( 0x81 == op )
                dc.imm16();
            else if ( 0x83 == op )
                dc.imm8_signed();
            else
                dc.imm8();
            SetAluFlags( d, d.reg() );
            d.may_leave = d.memory && ( d.wide || 7 != d.reg() );
            return true;
        case 0x84:
        case 0x85:
            d.kind = Kind::TestRm;
            dc.modrm( word );
            d.cycles += d.memory ? TestMemoryCycles<M> : 0;
            d.writes = LogicWrites;
            return true;
        case 0x86:
        case 0x87:
            d.kind = Kind::XchgRm;
            dc.modrm( word );
            d.cycles += d.memory ? XchgMemoryCycles<M> : 0;
            d.may_leave = d.memory;
            return true;
        case 0x88:
        case 0x89:
        case 0x8A:
        case 0x8B:
            d.kind = Kind::MovRm;
            dc.modrm( word );
            d.cycles += d.memory ? MovMemoryCycles<M> : 0;
            d.may_leave = d.memory && !( op & 2 );
            return true;
        case 0x8C:
        case 0x8E:
            d.kind = 0x8C == op ? Kind::MovSegRm : Kind::MovRmSeg;
            dc.modrm( true );
            if ( 0x8E == op && SegmentCS == ( d.reg() & 3 ) )
                return false; // a transfer of control
            d.cycles += d.memory ? MovMemoryCycles<M> : 0;
            d.may_leave = d.memory && 0x8C == op;
            return true;
        case 0x8D:
            d.kind = Kind::Lea;
            dc.modrm( true, false );
            return d.memory;
        case 0x90:
        case 0x9B:
        case 0xF0: d.kind = Kind::Nop; return true;
        case 0x98: d.kind = Kind::Cbw; return true;
        case 0x99: d.kind = Kind::Cwd; return true;
        case 0xA0:
        case 0xA1:
        case 0xA2:
        case 0xA3:
            d.kind = Kind::MovAccMoffs;
            d.wide = word;
            d.memory = true;
            d.direct = true;
            d.segment = override_segment >= 0 ? static_cast<uint8_t>( override_segment ) : SegmentDS;
            d.cycles += override_segment >= 0 ? SegmentOverrideCycles<M> : 0;
            dc.imm16();
            d.disp = d.imm;
            d.may_leave = op & 2;
            return true;
        case 0xA8:
        case 0xA9:
            d.kind = Kind::TestAccImm;
            d.wide = word;
            dc.imm( word );
            d.writes = LogicWrites;
            return true;
        case 0xA4:
        case 0xA5:
        case 0xA6:
        case 0xA7:
        case 0xAA:
        case 0xAB:
        case 0xAC:
        case 0xAD:
        case 0xAE:
        case 0xAF:
        {
            // Per element, as the string instructions count them; a set DF leaves.
            const ElementCycles & element = ElementCyclesOf<M>;
            const uint8_t cmps = element.cmps - element.compare_once_saves, scas = element.scas - element.compare_once_saves;
            const uint8_t element_cycles[ 12 ] = { element.movs,  element.movs,  cmps,         cmps,         0,    0,
                                                   element.stosb, element.stosw, element.lods, element.lods, scas, scas };
            d.kind = Kind::String;
            d.wide = word;
            d.memory = true;
            bool reads_source = op < 0xA8 || 0xAC == op || 0xAD == op;
            d.segment = override_segment >= 0 ? static_cast<uint8_t>( override_segment ) : SegmentDS;
            d.cycles += element_cycles[ op - 0xA4 ] + ( reads_source && override_segment >= 0 ? SegmentOverrideCycles<M> : 0 );
            d.writes = ( 0xA6 == op || 0xA7 == op || 0xAE == op || 0xAF == op ) ? AllFlags : 0;
            d.may_leave = true;
            return true;
        }
        case 0x9A:
        case 0xEA:
            d.kind = 0x9A == op ? Kind::FarCall : Kind::FarJmp;
            dc.imm16();
            dc.far_segment();
            d.may_leave = 0x9A == op;
            d.ends_block = true;
            return true;
        case 0xC0:
        case 0xC2:
            d.kind = Kind::Ret;
            dc.imm16();
            d.may_leave = true;
            d.ends_block = true;
            return true;
        case 0xC1:
        case 0xC3:
            d.kind = Kind::Ret;
            d.may_leave = true;
            d.ends_block = true;
            return true;
        case 0xC4:
        case 0xC5:
            d.kind = Kind::FarPointer;
            dc.modrm( true );
            d.may_leave = true; // near the end of the segment or of 1 MB
            return d.memory;
        case 0xC8:
        case 0xCA:
            d.kind = Kind::RetFar;
            dc.imm16();
            d.may_leave = true;
            d.ends_block = true;
            return true;
        case 0xC9:
        case 0xCB:
            d.kind = Kind::RetFar;
            d.may_leave = true;
            d.ends_block = true;
            return true;
        case 0xCC:
        case 0xCD:
        case 0xCE:
            // The vector in imm. INTO goes on where OF is clear and leaves where it is set. A
            // host service would see the prefixes of a prefixed INT 69h pending, which
            // translated code keeps nowhere: that one is the reference loop's.
            d.kind = Kind::Interrupt;
            d.imm = 0xCC == op ? 3 : 4;
            if ( 0xCD == op )
                dc.imm8();
            if ( 0xCD == op && i8086_interrupt_syscall == d.imm && d.units > 1 )
                return false;
            d.reads = AllFlags; // pushed
            d.taken_cycles = 0xCE == op ? IntoTakenCycles<M> : 0;
            d.may_leave = true;
            d.ends_block = 0xCE != op;
            return true;
        case 0xCF:
            d.kind = Kind::Iret;
            d.writes = AllFlags;
            d.may_leave = true;
            d.ends_block = true;
            return true;
        case 0xC6:
        case 0xC7:
            d.kind = Kind::MovRmImm;
            dc.modrm( word );
            dc.imm( word );
            d.may_leave = d.memory;
            return true;
        case 0xD0:
        case 0xD1:
            d.kind = Kind::ShiftOnce;
            dc.modrm( word );
            d.cycles += d.memory ? ShiftByOneMemoryCycles<M> : 0;
            if constexpr ( CpuModel::I80286 == M )
            {
                d.cycles += 1; // the 286 counts its one bit
                if ( 6 == d.reg() )
                    d.modrm ^= 0x10; // /6 is SHL (/4) again
            }
            d.may_leave = d.memory;
            switch ( d.reg() )
            {
                case 0:
                case 1: d.writes = FlagC | FlagO; break;
                case 2:
                case 3:
                    d.reads = FlagC;
                    d.writes = FlagC | FlagO;
                    break;
                case 6:
                    d.kind = Kind::ShiftCalled;
                    d.reads = AllFlags;
                    break; // SETMO
                default: d.writes = LogicWrites; break;
            }
            return true;
        case 0xD2:
        case 0xD3:
            // A count of 0 leaves every flag, so they are all read; the flags set are stored as they are set.
            d.kind = Kind::ShiftCalled;
            dc.modrm( word );
            if ( CpuModel::I80286 == M && 6 == d.reg() )
                d.modrm ^= 0x10; // /6 is SHL (/4) again
            d.cycles += d.memory ? ShiftByClMemoryCycles<M> : 0;
            d.reads = AllFlags;
            d.may_leave = d.memory;
            return true;
        case 0x27:
        case 0x2F:
        case 0x37:
        case 0x3F:
            d.kind = Kind::DecimalAdjust;
            d.reads = AllFlags;
            return true;
        case 0xD4:
        case 0xD5:
            d.kind = Kind::DecimalAdjust;
            dc.imm8();
            d.reads = AllFlags;
            return 0xD5 == op || 0 != d.imm; // AAM 0 raises a divide error
        case 0x9C:
            d.kind = Kind::PushFlags;
            d.reads = AllFlags;
            d.may_leave = true;
            return true;
        case 0x9D:
            // TF and IF take effect only through the run state and the main loop, which a POPF
            // leaves alone, so the block goes on.
            d.kind = Kind::PopFlags;
            d.writes = AllFlags;
            d.may_leave = true;
            return true;
        case 0xE4:
        case 0xE5:
        case 0xEC:
        case 0xED:
            d.kind = Kind::PortIn;
            d.wide = word;
            if ( op < 0xE8 )
                dc.imm8();
            d.reads = AllFlags; // a handler may look at any register
            d.ends_block = true;
            return true;
        case 0xE6:
        case 0xE7:
            d.kind = Kind::PortOut;
            d.wide = word;
            dc.imm8();
            d.reads = AllFlags;
            d.ends_block = true;
            return true;
        case 0xEE:
        case 0xEF: // OUT DX does nothing
            d.kind = Kind::Nop;
            return true;
        case 0xD7:
            d.kind = Kind::Xlat;
            d.segment = override_segment >= 0 ? static_cast<uint8_t>( override_segment ) : SegmentDS;
            d.cycles += override_segment >= 0 ? SegmentOverrideCycles<M> : 0;
            return true;
        case 0xE0:
        case 0xE1:
        case 0xE2:
        case 0xE3:
            d.kind = Kind::Loop;
            dc.imm8_signed();
            d.reads = ( 0xE0 == op || 0xE1 == op ) ? FlagZ : 0;
            d.taken_cycles = 0xE0 == op ? LoopneTakenCycles<M> : JumpTakenCycles<M>;
            d.ends_block = true;
            return true;
        case 0xE8:
            d.kind = Kind::CallNear;
            dc.imm16();
            d.may_leave = true;
            d.ends_block = true;
            return true;
        case 0xE9:
            d.kind = Kind::JmpNear;
            dc.imm16();
            d.ends_block = true;
            return true;
        case 0xEB:
            d.kind = Kind::JmpNear;
            dc.imm8_signed();
            d.ends_block = true;
            return true;
        case 0xF5:
        case 0xF8:
        case 0xF9:
        case 0xFA:
        case 0xFB:
        case 0xFC:
        case 0xFD:
            d.kind = Kind::FlagOp;
            d.reads = 0xF5 == op ? FlagC : 0;
            d.writes = op <= 0xF9 ? FlagC : 0;
            return true;
        case 0xF6:
        case 0xF7:
            d.kind = Kind::MathGroup;
            dc.modrm( word );
            d.cycles += (word ? MathCycles<uint16_t, M> : MathCycles<uint8_t, M>) [d.reg()][ d.memory ];
            switch ( d.reg() )
            {
                case 0:
                case 1:
                    dc.imm( word );
                    d.writes = LogicWrites;
                    break;
                case 2: d.may_leave = d.memory; break;
                case 3:
                    d.writes = AllFlags;
                    d.may_leave = d.memory;
                    break;
                case 4:
                case 5: d.writes = LogicWrites; break;
                default: d.may_leave = true; break; // a divide error
            }
            return true;
        case 0xFE:
            d.kind = Kind::IncDecRm8;
            dc.modrm( false );
            d.cycles += d.memory ? IncDecByteMemoryCycles<M> : 0;
            d.writes = IncDecWrites;
            d.may_leave = d.memory;
            return true;
        case 0xFF:
            d.kind = Kind::WordGroup;
            dc.modrm( true );
            if ( ( 3 == d.reg() || 5 == d.reg() ) && !d.memory )
                return false; // a far transfer needs a memory operand
            d.cycles += WordGroupCycles<M>[ d.reg() ][ d.memory ];
            if ( d.reg() < 2 )
            {
                d.writes = IncDecWrites;
                d.may_leave = d.memory;
            }
            else
                d.may_leave = true;
            d.ends_block = d.reg() >= 2 && d.reg() <= 5;
            return true;
        default: return false;
    }
}
// What the 80286 decodes otherwise than the 8086: the 80186 additions translated code runs (PUSH
// and IMUL with an immediate, shifts by an immediate count, PUSHA and POPA, ENTER without nesting
// and LEAVE); the forms it leaves to the reference loop, which raises interrupt 6 for the
// undefined ones (the 8086's aliases) and runs the 286's other instructions; the rest as the 8086
// decodes it.
bool Decode80286( Decoder<CpuModel::I80286> & dc, const uint8_t * p, int override_segment, Instruction & d )
{
    constexpr CpuModel M = CpuModel::I80286;
    uint8_t reg = ( p[ 1 ] >> 3 ) & 7; // of the forms with a ModR/M byte
    switch ( p[ 0 ] )
    {
        case 0x68:
        case 0x6A:
            d.kind = Kind::PushImm;
            d.wide = true;
            0x68 == p[ 0 ] ? dc.imm16() : dc.imm8_signed();
            d.may_leave = true;
            return true;
        case 0x69:
        case 0x6B:
            d.kind = Kind::ImulImm;
            dc.modrm( true );
            0x69 == p[ 0 ] ? dc.imm16() : dc.imm8_signed();
            d.writes = FlagC | FlagP | FlagZ | FlagS | FlagO;
            d.may_leave = d.memory;
            return true;
        case 0xC0:
        case 0xC1:
            // A count of 0 leaves every flag; the called shift stores those it sets.
            d.kind = Kind::ShiftCalled;
            dc.modrm( 0xC1 == p[ 0 ] );
            if ( 6 == d.reg() )
                d.modrm ^= 0x10; // /6 is SHL (/4) again
            dc.imm8();
            d.cycles += ( d.imm & ShiftCountMask80286 ) + ( d.memory ? ShiftByClMemoryCycles<M> : 0 );
            d.reads = AllFlags;
            d.may_leave = d.memory;
            return true;
        case 0xC9:
            d.kind = Kind::Leave;
            d.wide = true;
            d.may_leave = true;
            return true;
        case 0xC8: // the nesting levels copy frame pointers: the reference loop's
            if ( 0 != ( p[ 3 ] & EnterLevelMask ) )
                return false;
            d.kind = Kind::Enter;
            dc.imm16();
            dc.skip_byte();
            d.may_leave = true;
            return true;
        case 0x60:
        case 0x61:
            d.kind = 0x60 == p[ 0 ] ? Kind::PushAll : Kind::PopAll;
            d.wide = true;
            d.may_leave = true;
            return true;
        case 0x8C:
        case 0x8E: return reg <= SegmentDS && DecodeOperation( dc, p, override_segment, d ); // 8Eh to CS: as the 8086's
        case 0xC6:
        case 0xC7: return 0 == reg && DecodeOperation( dc, p, override_segment, d );
        case 0xFE: return reg < 2 && DecodeOperation( dc, p, override_segment, d );
        case 0x0F:
        case 0x62:
        case 0x63:
        case 0x64:
        case 0x65:
        case 0x66:
        case 0x67:
        case 0x6C:
        case 0x6D:
        case 0x6E:
        case 0x6F:
        case 0xF0: // LOCK: a fault after it returns to it, as a prefix
        case 0xF1: return false;
        default: return DecodeOperation( dc, p, override_segment, d ); // the writer runs the 286's forms of the rest
    }
}

// A word at offset FFFFh, or a far pointer's second word there, raises interrupt 13 on the 286,
// which the reference loop does; the direct address is known here, the others are tested as
// they run.
bool FaultsAtDirectAddress( const Instruction & d )
{
    if ( !d.memory || !d.direct || !d.wide || Kind::Lea == d.kind )
        return false;
    return 0xFFFF == d.disp || ( d.reads_far_pointer() && 0xFFFD == d.disp );
}

template <CpuModel M> bool DecodeModel( const uint8_t * segment_base, uint16_t ip, uint32_t last_ip, Instruction & d )
{
    d = Instruction {};
    d.ip = ip;
    d.override = NoPrefix;
    d.repeat = NoPrefix;
    int override_segment = -1;
    uint32_t at = ip;
    for ( ;; )
    {
        if ( at > last_ip || d.units >= 4 )
            return false;
        uint8_t b = segment_base[ at ];
        d.counted[ d.units++ ] = b;
        d.cycles += BaseCycles<M>[ b ];
        if ( IsSegmentPrefix( b ) )
            override_segment = ( b >> 3 ) & 3;
        else if ( 0xF2 == b || 0xF3 == b )
            d.repeat = b;
        else
            break;
        at++;
    }
    const uint8_t * p = segment_base + at;
    d.opcode = p[ 0 ];
    if ( override_segment >= 0 )
        d.override = static_cast<uint8_t>( override_segment );
    Decoder<M> dc( p, override_segment, d );
    if ( NoPrefix != d.repeat )
    {
        // Only a string instruction: the reference loop runs the prefix's other quirks.
        bool string = ( p[ 0 ] >= 0xA4 && p[ 0 ] <= 0xA7 ) || ( p[ 0 ] >= 0xAA && p[ 0 ] <= 0xAF );
        if ( !string )
            return false;
        d.kind = Kind::RepString;
        d.reads = AllFlags; // a compare may leave them as they were
        d.ends_block = true;
        d.may_leave = CpuModel::I80286 == M && ( p[ 0 ] & 1 ); // a word element at offset FFFFh faults
        d.next_ip = static_cast<uint16_t>( at + 1 );
        return true;
    }
    if constexpr ( CpuModel::I8086 == M )
    {
        if ( !DecodeOperation( dc, p, override_segment, d ) )
            return false;
    }
    else
    {
        if ( !Decode80286( dc, p, override_segment, d ) || FaultsAtDirectAddress( d ) )
            return false;
        if ( d.memory && d.wide && !d.direct && Kind::Lea != d.kind )
            d.may_leave = true; // at offset FFFFh it faults
    }
    d.next_ip = static_cast<uint16_t>( at + dc.length() );
    return true;
}
} // namespace

bool Decode( CpuModel model, const uint8_t * segment_base, uint16_t ip, uint32_t last_ip, Instruction & d )
{
    return CpuModel::I8086 == model ? DecodeModel<CpuModel::I8086>( segment_base, ip, last_ip, d )
                                    : DecodeModel<CpuModel::I80286>( segment_base, ip, last_ip, d );
}
} // namespace translator
