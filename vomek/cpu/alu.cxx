// LAHF and the decimal adjustments: the slower members of the arithmetic group.

#include "cpu/alu.hxx"
#include "cpu/operands.hxx"

uint8_t i8086::lahf_value() const
{
    return static_cast<uint8_t>( ( fSign << 7 ) | ( fZero << 6 ) | ( fAuxCarry << 4 ) | ( fParityEven << 2 ) | 0x02 | fCarry );
}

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
