// The far-pointer read of LES and LDS, with its wrap rules at the end of a segment and of memory.

#include "cpu/operands.hxx"
#include "host/moxtrace.hxx"

uint16_t i8086::add_two_wrap( const uint8_t * p, uint16_t effective_offset )
{
    uint32_t linear = static_cast<uint32_t>( p - memory );
    if ( 0x100000 == linear + 2 )
    {
        tracer.Trace( "wrapped back to start of memory in add_two_wrap\n" );
        return load16( memory );
    }
    if ( 0x100001 == linear + 2 )
    {
        tracer.Trace( "wrapped back to start of memory plus one in add_two_wrap\n" );
        return load16( memory + 1 );
    }
    if ( effective_offset <= 0xFFFD )
        return load16( p + 2 );
    tracer.Trace( "_effective_offset in add_two_wrap is %04x, p start is %p\n", effective_offset, static_cast<const void *>( p ) );
    uint32_t segment_base = ( linear - effective_offset ) & LinearAddressMask;
    uint16_t offset = static_cast<uint16_t>( effective_offset + 2 );
    return load16( memory + ( ( segment_base + offset ) & LinearAddressMask ) );
}
