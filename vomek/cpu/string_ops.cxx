// String instructions and their repeat prefixes. A repeated instruction runs to completion in
// one step: nothing can interrupt it between elements.

#include "cpu/alu.hxx"
#include "cpu/operands.hxx"

#include <cstring>

namespace
{
constexpr uint8_t RepeatWhileEqual = 0xF3;

// Cycles per element.
constexpr uint8_t MovsCycles = 17;
constexpr uint8_t CmpsCycles = 30;
constexpr uint8_t StosbCycles = 10;
constexpr uint8_t StoswCycles = 14;
constexpr uint8_t LodsCycles = 10;
constexpr uint8_t ScasCycles = 15;

bool reads_source( uint8_t opcode ) { return opcode <= 0xA7 || 0xAC == opcode || 0xAD == opcode; }

uint8_t element_cycles( uint8_t opcode )
{
    switch ( opcode & 0xFE )
    {
        case 0xA4: return MovsCycles;
        case 0xA6: return CmpsCycles;
        case 0xAA: return 0xAA == opcode ? StosbCycles : StoswCycles;
        case 0xAC: return LodsCycles;
        default: return ScasCycles;
    }
}
} // namespace

uint8_t * i8086::string_source_pointer( uint16_t offset )
{
    uint8_t segment = NoPrefix == prefix_segment_override ? SegmentDS : prefix_segment_override;
    return flat_address8( seg_reg( segment ), offset );
}

// One element; returns false when a compare ends the repetition under its prefix.
template <typename T> bool i8086::string_element( uint8_t opcode )
{
    constexpr uint16_t size = sizeof( T );
    uint16_t step = fDirection ? static_cast<uint16_t>( -size ) : size;
    cycles += element_cycles( opcode );
    if ( NoPrefix != prefix_segment_override && reads_source( opcode ) )
        cycles += SegmentOverrideCycles;
    bool compares = false;
    switch ( opcode & 0xFE )
    {
        case 0xA4: // MOVS: a word moves as two bytes, each with its own offset wrap
            for ( uint16_t i = 0; i < size; i++ )
                setmbyte( es, static_cast<uint16_t>( di + i ), *string_source_pointer( static_cast<uint16_t>( si + i ) ) );
            si = static_cast<uint16_t>( si + step );
            di = static_cast<uint16_t>( di + step );
            break;
        case 0xA6: // CMPS: source - destination
            op_sub<T>( load<T>( string_source_pointer( si ) ), load<T>( flat_address8( es, di ) ), false );
            si = static_cast<uint16_t>( si + step );
            di = static_cast<uint16_t>( di + step );
            compares = true;
            break;
        case 0xAA: // STOS: a word stores as two bytes, each with its own offset wrap
            for ( uint16_t i = 0; i < size; i++ )
                setmbyte( es, static_cast<uint16_t>( di + i ), static_cast<uint8_t>( ax >> ( 8 * i ) ) );
            di = static_cast<uint16_t>( di + step );
            break;
        case 0xAC: // LODS
            store<T>( get_preg<T>( 0 ), load<T>( string_source_pointer( si ) ) );
            si = static_cast<uint16_t>( si + step );
            break;
        default: // SCAS: accumulator - destination
            op_sub<T>( load<T>( get_preg<T>( 0 ) ), load<T>( flat_address8( es, di ) ), false );
            di = static_cast<uint16_t>( di + step );
            compares = true;
            break;
    }
    if ( !compares )
        return true;
    return RepeatWhileEqual == prefix_repeat_opcode ? fZero : !fZero;
}

// REP MOVS and REP STOS upward that touch no segment or 1 MB boundary: whole blocks at once.
// A forward MOVS whose destination starts inside its source copies repeated patterns element
// by element, so it stays on the slow path.
bool i8086::string_fast_path()
{
    bool moves = 0xA4 == ( _b0 & 0xFE );
    if ( fDirection || !( moves || 0xAA == ( _b0 & 0xFE ) ) )
        return false;
    uint32_t size = isword() ? 2 : 1;
    uint32_t bytes = cx * size;
    uint32_t dst = wrapped_linear( es, di );
    if ( di + bytes > 0x10000 || dst + bytes > 0x100000 )
        return false;
    uint64_t per_element = element_cycles( _b0 );
    if ( moves )
    {
        uint32_t src = static_cast<uint32_t>( string_source_pointer( si ) - memory );
        if ( si + bytes > 0x10000 || src + bytes > 0x100000 || ( dst > src && dst < src + bytes ) )
            return false;
        std::memmove( memory + dst, memory + src, bytes );
        si = static_cast<uint16_t>( si + bytes );
        if ( NoPrefix != prefix_segment_override )
            per_element += SegmentOverrideCycles;
    }
    else if ( 1 == size )
        std::memset( memory + dst, al(), bytes );
    else
        for ( uint32_t i = 0; i < bytes; i += 2 )
            store16( memory + dst + i, ax );
    di = static_cast<uint16_t>( di + bytes );
    cycles += per_element * cx;
    cx = 0;
    return true;
}

template <typename T> void i8086::string_instruction()
{
    if ( NoPrefix == prefix_repeat_opcode )
    {
        string_element<T>( _b0 );
        return;
    }
    if ( 0 == cx || string_fast_path() )
        return;
    bool go_on;
    do
    {
        go_on = string_element<T>( _b0 );
        cx--;
    } while ( go_on && 0 != cx );
}

template void i8086::string_instruction<uint8_t>();
template void i8086::string_instruction<uint16_t>();
