#include "cpu/translator/x64_assembler.hxx"

#include <cstring>

namespace x64
{
namespace
{
bool FitsInt8( int32_t v ) { return v >= -128 && v <= 127; }
} // namespace

bool Rel32( uintptr_t displacement_address, uintptr_t target, int32_t & rel )
{
    int64_t distance = static_cast<int64_t>( target ) - static_cast<int64_t>( displacement_address + 4 );
    if ( distance < INT32_MIN || distance > INT32_MAX )
        return false;
    rel = static_cast<int32_t>( distance );
    return true;
}

void Assembler::byte( uint8_t b )
{
    if ( pos_ >= capacity_ )
    {
        overflow_ = true;
        return;
    }
    out_[ pos_++ ] = b;
}

// Little-endian, as the host is; a value that does not fit ends the output as a byte would.
void Assembler::bytes( const void * value, size_t count )
{
    if ( capacity_ - pos_ < count )
    {
        overflow_ = true;
        pos_ = capacity_;
        return;
    }
    std::memcpy( out_ + pos_, value, count );
    pos_ += count;
}

void Assembler::word( uint16_t w ) { bytes( &w, sizeof w ); }

void Assembler::dword( uint32_t d ) { bytes( &d, sizeof d ); }

void Assembler::qword( uint64_t q ) { bytes( &q, sizeof q ); }

void Assembler::align( size_t to )
{
    while ( 0 != ( run_address( pos_ ) % to ) && fits() )
        byte( 0xCC );
}

// Operand size, then REX where a register above 7 or a 64-bit operand needs it, or where a byte
// register numbered 4-7 means SPL-DIL rather than AH-BH.
void Assembler::prefixes( Width w, unsigned reg, const Operand & rm, bool reg_byte, bool rm_byte )
{
    if ( Width::W16 == w )
        byte( 0x66 );
    unsigned b = rm.is_register() ? rm.reg : NoReg == rm.base ? 0 : rm.base;
    unsigned x = rm.is_register() || NoReg == rm.index ? 0 : rm.index;
    uint8_t rex = static_cast<uint8_t>( 0x40 | ( Width::Q64 == w ? 8 : 0 ) | ( ( reg >> 3 ) & 1 ) << 2 | ( ( x >> 3 ) & 1 ) << 1 |
                                        ( ( b >> 3 ) & 1 ) );
    bool byte_needs_rex = ( reg_byte && reg >= 4 && reg < 8 ) || ( rm_byte && rm.is_register() && rm.reg >= 4 && rm.reg < 8 );
    if ( 0x40 != rex || byte_needs_rex )
        byte( rex );
}

void Assembler::modrm( unsigned reg, const Operand & rm )
{
    unsigned r = ( reg & 7 ) << 3;
    if ( rm.is_register() )
    {
        byte( static_cast<uint8_t>( 0xC0 | r | ( rm.reg & 7 ) ) );
        return;
    }
    if ( NoReg == rm.base )
    {
        byte( static_cast<uint8_t>( r | 5 ) );
        int32_t rel = 0;
        if ( !Rel32( run_address( pos_ ), rm.target, rel ) )
            overflow_ = true;
        dword( static_cast<uint32_t>( rel ) );
        return;
    }
    unsigned base = rm.base & 7;
    bool sib = NoReg != rm.index || 4 == base;
    unsigned mod = ( 0 == rm.disp && 5 != base ) ? 0 : FitsInt8( rm.disp ) ? 1 : 2;
    byte( static_cast<uint8_t>( mod << 6 | r | ( sib ? 4 : base ) ) );
    if ( sib )
        byte( static_cast<uint8_t>( ( NoReg == rm.index ? 4 : ( rm.index & 7 ) ) << 3 | base ) );
    if ( 1 == mod )
        byte( static_cast<uint8_t>( rm.disp ) );
    else if ( 2 == mod )
        dword( static_cast<uint32_t>( rm.disp ) );
}

void Assembler::op_modrm( Width w, uint8_t byte_opcode, uint8_t opcode, unsigned reg, const Operand & rm, bool reg_is_register )
{
    bool bytes = Width::B8 == w;
    prefixes( w, reg, rm, bytes && reg_is_register, bytes );
    byte( bytes ? byte_opcode : opcode );
    modrm( reg, rm );
}

void Assembler::two_byte_modrm( Width w, uint8_t second, unsigned reg, const Operand & rm, bool byte_source )
{
    prefixes( w, reg, rm, false, byte_source );
    byte( 0x0F );
    byte( second );
    modrm( reg, rm );
}

void Assembler::mov( Width w, Reg dst, Operand src ) { op_modrm( w, 0x8A, 0x8B, dst, src, true ); }
void Assembler::mov( Width w, Operand dst, Reg src ) { op_modrm( w, 0x88, 0x89, src, dst, true ); }

// An immediate of the operation's size (32 bits for a 64-bit one).
void Assembler::immediate( Width w, uint32_t imm )
{
    if ( Width::B8 == w )
        byte( static_cast<uint8_t>( imm ) );
    else if ( Width::W16 == w )
        word( static_cast<uint16_t>( imm ) );
    else
        dword( imm );
}

void Assembler::mov_imm( Width w, Operand dst, uint32_t imm )
{
    op_modrm( w, 0xC6, 0xC7, 0, dst, false );
    immediate( w, imm );
}

void Assembler::mov_imm64( Reg dst, uint64_t imm )
{
    byte( static_cast<uint8_t>( 0x48 | ( ( dst >> 3 ) & 1 ) ) );
    byte( static_cast<uint8_t>( 0xB8 + ( dst & 7 ) ) );
    qword( imm );
}

void Assembler::movzx( Reg dst, Width src_width, Operand src )
{
    two_byte_modrm( Width::D32, Width::B8 == src_width ? 0xB6 : 0xB7, dst, src, Width::B8 == src_width );
}

void Assembler::movsx( Reg dst, Width src_width, Operand src )
{
    two_byte_modrm( Width::D32, Width::B8 == src_width ? 0xBE : 0xBF, dst, src, Width::B8 == src_width );
}

void Assembler::lea( Width w, Reg dst, Operand src )
{
    prefixes( w, dst, src, false, false );
    byte( 0x8D );
    modrm( dst, src );
}

void Assembler::alu( Alu op, Width w, Operand dst, Reg src )
{
    uint8_t base = static_cast<uint8_t>( static_cast<uint8_t>( op ) * 8 );
    op_modrm( w, base, static_cast<uint8_t>( base + 1 ), src, dst, true );
}

void Assembler::alu( Alu op, Width w, Reg dst, Operand src )
{
    uint8_t base = static_cast<uint8_t>( static_cast<uint8_t>( op ) * 8 + 2 );
    op_modrm( w, base, static_cast<uint8_t>( base + 1 ), dst, src, true );
}

void Assembler::alu_imm( Alu op, Width w, Operand dst, int32_t imm )
{
    unsigned digit = static_cast<unsigned>( op );
    if ( Width::B8 == w )
    {
        op_modrm( w, 0x80, 0x80, digit, dst, false );
        byte( static_cast<uint8_t>( imm ) );
    }
    else if ( FitsInt8( imm ) )
    {
        op_modrm( w, 0x83, 0x83, digit, dst, false );
        byte( static_cast<uint8_t>( imm ) );
    }
    else
    {
        op_modrm( w, 0x81, 0x81, digit, dst, false );
        immediate( w, static_cast<uint32_t>( imm ) );
    }
}

void Assembler::test( Width w, Operand a, Reg b ) { op_modrm( w, 0x84, 0x85, b, a, true ); }

void Assembler::test_imm( Width w, Operand a, uint32_t imm )
{
    op_modrm( w, 0xF6, 0xF7, 0, a, false );
    immediate( w, imm );
}

void Assembler::unary( Unary op, Width w, Operand a ) { op_modrm( w, 0xF6, 0xF7, static_cast<unsigned>( op ), a, false ); }
void Assembler::inc( Width w, Operand a ) { op_modrm( w, 0xFE, 0xFF, 0, a, false ); }
void Assembler::dec( Width w, Operand a ) { op_modrm( w, 0xFE, 0xFF, 1, a, false ); }
void Assembler::shift_once( Shift op, Width w, Operand a ) { op_modrm( w, 0xD0, 0xD1, static_cast<unsigned>( op ), a, false ); }

void Assembler::shift_cl( Shift op, Width w, Operand a ) { op_modrm( w, 0xD2, 0xD3, static_cast<unsigned>( op ), a, false ); }

void Assembler::shift_imm( Shift op, Width w, Operand a, uint8_t count )
{
    op_modrm( w, 0xC0, 0xC1, static_cast<unsigned>( op ), a, false );
    byte( count );
}

void Assembler::bt_imm( Width w, Operand a, uint8_t bit )
{
    two_byte_modrm( w, 0xBA, 4, a, false );
    byte( bit );
}

void Assembler::setcc( Cond c, Operand byte_dst )
{
    two_byte_modrm( Width::D32, static_cast<uint8_t>( 0x90 + c ), 0, byte_dst, true );
}
void Assembler::imul( Width w, Reg dst, Operand src ) { two_byte_modrm( w, 0xAF, dst, src, false ); }
void Assembler::xchg( Width w, Operand a, Reg b ) { op_modrm( w, 0x86, 0x87, b, a, true ); }
void Assembler::lahf() { byte( 0x9F ); }
void Assembler::sahf() { byte( 0x9E ); }
void Assembler::cdq() { byte( 0x99 ); }

void Assembler::push( Reg r )
{
    if ( r >= 8 )
        byte( 0x41 );
    byte( static_cast<uint8_t>( 0x50 + ( r & 7 ) ) );
}

void Assembler::pop( Reg r )
{
    if ( r >= 8 )
        byte( 0x41 );
    byte( static_cast<uint8_t>( 0x58 + ( r & 7 ) ) );
}

void Assembler::ret() { byte( 0xC3 ); }

void Assembler::jmp( Reg target )
{
    if ( target >= 8 )
        byte( 0x41 );
    byte( 0xFF );
    modrm( 4, R( target ) );
}

void Assembler::call( Reg target )
{
    if ( target >= 8 )
        byte( 0x41 );
    byte( 0xFF );
    modrm( 2, R( target ) );
}

void Assembler::jmp( Operand target )
{
    prefixes( Width::D32, 4, target, false, false );
    byte( 0xFF );
    modrm( 4, target );
}

size_t Assembler::jcc( Cond c )
{
    byte( 0x0F );
    byte( static_cast<uint8_t>( 0x80 + c ) );
    size_t at = pos_;
    dword( 0 );
    return at;
}

size_t Assembler::jmp()
{
    byte( 0xE9 );
    size_t at = pos_;
    dword( 0 );
    return at;
}

void Assembler::bind( size_t displacement_at, size_t target ) { bind_to_address( displacement_at, run_address( target ) ); }

void Assembler::bind_to_address( size_t displacement_at, uintptr_t target )
{
    int32_t rel = 0;
    if ( !fits() || displacement_at + 4 > pos_ || !Rel32( run_address( displacement_at ), target, rel ) )
    {
        overflow_ = true;
        return;
    }
    std::memcpy( out_ + displacement_at, &rel, sizeof rel );
}
} // namespace x64
