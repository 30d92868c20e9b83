// The 80286's decimal adjustments, where they differ from the 8086's: AAA and AAS carry the
// adjustment of AL into AH (AX += or -= 106h); DAA and DAS take the carry or borrow of their
// first step into CF and decide their second step by the old AL against 99h, whatever AF was.

#include "cpu/alu.hxx"

void i8086::op_aaa_80286()
{
    bool adjust = ( al() & 0x0F ) > 9 || fAuxCarry;
    if ( adjust )
        ax = static_cast<uint16_t>( ax + 0x106 );
    set_al( al() & 0x0F );
    fAuxCarry = fCarry = adjust;
}

void i8086::op_aas_80286()
{
    bool adjust = ( al() & 0x0F ) > 9 || fAuxCarry;
    if ( adjust )
        ax = static_cast<uint16_t>( ax - 0x106 );
    set_al( al() & 0x0F );
    fAuxCarry = fCarry = adjust;
}

void i8086::op_daa_80286()
{
    uint8_t a = al();
    bool carry = fCarry;
    fAuxCarry = ( a & 0x0F ) > 9 || fAuxCarry;
    if ( fAuxCarry )
    {
        fCarry = carry || a > 0xF9;
        set_al( static_cast<uint8_t>( a + 6 ) );
    }
    if ( a > 0x99 || carry )
    {
        set_al( static_cast<uint8_t>( al() + 0x60 ) );
        fCarry = true;
    }
    set_PSZ8( al() );
}

void i8086::op_das_80286()
{
    uint8_t a = al();
    bool carry = fCarry;
    fAuxCarry = ( a & 0x0F ) > 9 || fAuxCarry;
    if ( fAuxCarry )
    {
        fCarry = carry || a < 6;
        set_al( static_cast<uint8_t>( a - 6 ) );
    }
    if ( a > 0x99 || carry )
    {
        set_al( static_cast<uint8_t>( al() - 0x60 ) );
        fCarry = true;
    }
    set_PSZ8( al() );
}
