// Divide, LAHF and the decimal adjustments: the slower members of the arithmetic group.

#include "cpu/alu.hxx"
#include "cpu/operands.hxx"

uint8_t i8086::lahf_value() const
{
    return static_cast<uint8_t>( ( fSign << 7 ) | ( fZero << 6 ) | ( fAuxCarry << 4 ) |
                                 ( fParityEven << 2 ) | 0x02 | fCarry );
}

// Both divides return false for a divide error, leaving AX and DX as they were.
template <typename T> bool i8086::op_div( T v )
{
    if ( 0 == v )
        return false;
    if constexpr ( 1 == sizeof( T ) )
    {
        unsigned quotient = ax / v;
        if ( quotient > 0xFF )
            return false;
        ax = static_cast<uint16_t>( ( ( ax % v ) << 8 ) | quotient );
    }
    else
    {
        uint32_t dividend = ( static_cast<uint32_t>( dx ) << 16 ) | ax;
        uint32_t quotient = dividend / v;
        if ( quotient > 0xFFFF )
            return false;
        dx = static_cast<uint16_t>( dividend % v );
        ax = static_cast<uint16_t>( quotient );
    }
    return true;
}

// The quotient's range excludes the most negative value, as on an 8086; a repeat prefix in
// front of IDIV negates the stored quotient, another 8086 quirk.
template <typename T> bool i8086::op_idiv( T v )
{
    using S = std::make_signed_t<T>;
    int64_t divisor = static_cast<S>( v );
    if ( 0 == divisor )
        return false;
    constexpr int64_t limit = 1 == sizeof( T ) ? 127 : 32767;
    int64_t dividend = 1 == sizeof( T ) ? static_cast<int16_t>( ax )
                                        : static_cast<int32_t>( ( static_cast<uint32_t>( dx ) << 16 ) | ax );
    int64_t quotient = dividend / divisor;
    int64_t remainder = dividend % divisor;
    if ( quotient < -limit || quotient > limit )
        return false;
    if ( NoPrefix != prefix_repeat_opcode )
        quotient = -quotient;
    if constexpr ( 1 == sizeof( T ) )
        ax = static_cast<uint16_t>( ( ( remainder & 0xFF ) << 8 ) | ( quotient & 0xFF ) );
    else
    {
        ax = static_cast<uint16_t>( quotient );
        dx = static_cast<uint16_t>( remainder );
    }
    return true;
}

template bool i8086::op_div<uint8_t>( uint8_t );
template bool i8086::op_div<uint16_t>( uint16_t );
template bool i8086::op_idiv<uint8_t>( uint8_t );
template bool i8086::op_idiv<uint16_t>( uint16_t );

void i8086::op_daa()
{
    uint8_t a = al();
    bool f = fAuxCarry;
    if ( f || ( a & 0x0F ) > 9 )
    {
        set_al( static_cast<uint8_t>( a + 6 ) );
        fAuxCarry = true;
    }
    if ( a > ( f ? 0x9F : 0x99 ) || fCarry )
    {
        set_al( static_cast<uint8_t>( al() + 0x60 ) );
        fCarry = true;
    }
    set_PSZ8( al() );
}

void i8086::op_das()
{
    uint8_t a = al();
    bool f = fAuxCarry;
    if ( f || ( a & 0x0F ) > 9 )
    {
        set_al( static_cast<uint8_t>( a - 6 ) );
        fAuxCarry = true;
    }
    else
        fAuxCarry = false;
    if ( a > ( f ? 0x9F : 0x99 ) || fCarry )
    {
        set_al( static_cast<uint8_t>( al() - 0x60 ) );
        fCarry = true;
    }
    set_PSZ8( al() );
}

void i8086::op_aaa()
{
    if ( ( al() & 0x0F ) > 9 || fAuxCarry )
    {
        set_ah( static_cast<uint8_t>( ah() + 1 ) );
        set_al( static_cast<uint8_t>( ( al() + 6 ) & 0x0F ) );
        fAuxCarry = fCarry = true;
    }
    else
    {
        set_al( al() & 0x0F );
        fAuxCarry = fCarry = false;
    }
}

void i8086::op_aas()
{
    if ( ( al() & 0x0F ) > 9 || fAuxCarry )
    {
        set_ah( static_cast<uint8_t>( ah() - 1 ) );
        set_al( static_cast<uint8_t>( ( al() - 6 ) & 0x0F ) );
        fAuxCarry = fCarry = true;
    }
    else
    {
        set_al( al() & 0x0F );
        fCarry = false;
    }
}

bool i8086::op_aam( uint8_t base )
{
    if ( 0 == base )
    {
        fParityEven = true;
        fZero = true;
        fSign = false;
        return false;
    }
    uint8_t a = al();
    set_ah( a / base );
    set_al( a % base );
    set_PSZ8( al() );
    return true;
}

void i8086::op_aad( uint8_t base )
{
    set_al( static_cast<uint8_t>( ah() * base + al() ) );
    set_ah( 0 );
    set_PSZ8( al() );
}
