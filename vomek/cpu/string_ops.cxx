// String instructions and their repeat prefixes. A repeated instruction runs to completion in
// one step: nothing can interrupt it between elements.

#include "cpu/alu.hxx"
#include "cpu/operands.hxx"

#include <bit>
#include <cstring>

namespace
{
constexpr uint8_t RepeatWhileEqual = 0xF3;

// True when `bytes` bytes from offset/linear address on stay inside the segment and below
// 1 MB, so that they lie one after the other in `memory`.
bool is_contiguous( uint16_t offset, uint32_t linear, uint32_t bytes )
{
    return offset + bytes <= 0x10000 && linear + bytes <= 0x100000;
}

uint64_t load64( const uint8_t * p )
{
    uint64_t v;
    std::memcpy( &v, p, sizeof v );
    return v;
}

// Index of the first of n elements at which a repeated compare stops: the first that differs
// (while_equal) or the first that matches; n when none does. `source` is null for SCAS, which
// compares the accumulator. Eight bytes are compared at a time: a difference is a non-zero
// element of their XOR, a match a zero element, found with the borrow of subtracting 1 from
// every element (a false hit can only lie above a true one, so the lowest hit is exact).
template <typename T>
uint32_t compare_stop( const uint8_t * source, T accumulator, const uint8_t * destination, uint32_t n, bool while_equal )
{
    constexpr uint32_t per_chunk = 8 / sizeof( T );
    constexpr uint64_t ones = 1 == sizeof( T ) ? 0x0101010101010101 : 0x0001000100010001;
    constexpr uint64_t tops = ones << ( 8 * sizeof( T ) - 1 );
    const uint64_t pattern = ones * accumulator;
    uint32_t i = 0;
    for ( ; i + per_chunk <= n; i += per_chunk )
    {
        uint64_t a = nullptr == source ? pattern : load64( source + i * sizeof( T ) );
        uint64_t x = a ^ load64( destination + i * sizeof( T ) );
        uint64_t stops = while_equal ? x : ( x - ones ) & ~x & tops;
        if ( 0 != stops )
            return i + static_cast<uint32_t>( std::countr_zero( stops ) ) / ( 8 * sizeof( T ) );
    }
    for ( ; i < n; i++ )
    {
        T a = nullptr == source ? accumulator : load<T>( source + i * sizeof( T ) );
        if ( ( a == load<T>( destination + i * sizeof( T ) ) ) != while_equal )
            return i;
    }
    return n;
}
} // namespace

uint8_t * i8086::string_source_pointer( uint16_t offset )
{
    uint8_t segment = NoPrefix == prefix_segment_override ? SegmentDS : prefix_segment_override;
    return flat_address8( seg_reg( segment ), offset );
}

template <typename T, i8086::StringOp op> uint64_t i8086::string_element_cycles() const
{
    const bool i8086_timing = CpuModel::I8086 == model;
    const ElementCycles & element = ElementCyclesFor( model );
    uint64_t per_element;
    if constexpr ( StringOp::Movs == op )
        per_element = element.movs;
    else if constexpr ( StringOp::Cmps == op )
        per_element = element.cmps;
    else if constexpr ( StringOp::Stos == op )
        per_element = 1 == sizeof( T ) ? element.stosb : element.stosw;
    else if constexpr ( StringOp::Lods == op )
        per_element = element.lods;
    else
        per_element = element.scas;
    if ( i8086_timing && reads_source( op ) && NoPrefix != prefix_segment_override )
        per_element += SegmentOverrideCycles<CpuModel::I8086>;
    return per_element;
}

// One element; returns false when a compare ends the repetition under its prefix.
template <typename T, i8086::StringOp op> bool i8086::string_element()
{
    constexpr uint16_t size = sizeof( T );
    uint16_t step = fDirection ? static_cast<uint16_t>( -size ) : size;
    if constexpr ( StringOp::Movs == op )
    {
        // A word moves as two bytes, each with its own offset wrap.
        for ( uint16_t i = 0; i < size; i++ )
            setmbyte( es, static_cast<uint16_t>( di + i ), *string_source_pointer( static_cast<uint16_t>( si + i ) ) );
        si = static_cast<uint16_t>( si + step );
        di = static_cast<uint16_t>( di + step );
        return true;
    }
    else if constexpr ( StringOp::Stos == op )
    {
        // A word stores as two bytes, each with its own offset wrap.
        for ( uint16_t i = 0; i < size; i++ )
            setmbyte( es, static_cast<uint16_t>( di + i ), static_cast<uint8_t>( ax >> ( 8 * i ) ) );
        di = static_cast<uint16_t>( di + step );
        return true;
    }
    else if constexpr ( StringOp::Lods == op )
    {
        store<T>( get_preg<T>( 0 ), load<T>( string_source_pointer( si ) ) );
        si = static_cast<uint16_t>( si + step );
        return true;
    }
    else
    {
        if constexpr ( StringOp::Cmps == op ) // source - destination
        {
            op_sub<T>( load<T>( string_source_pointer( si ) ), load<T>( flat_address8( es, di ) ), false );
            si = static_cast<uint16_t>( si + step );
        }
        else // SCAS: accumulator - destination
            op_sub<T>( load<T>( get_preg<T>( 0 ) ), load<T>( flat_address8( es, di ) ), false );
        di = static_cast<uint16_t>( di + step );
        return RepeatWhileEqual == prefix_repeat_opcode ? fZero : !fZero;
    }
}

// A repetition upward whose elements touch no segment or 1 MB boundary, done on whole blocks.
// A MOVS whose destination starts inside its source copies a repeated pattern element by
// element, so it stays on the element path; so do the downward forms. Returns false when the
// element path must run.
template <typename T, i8086::StringOp op> bool i8086::string_block()
{
    if ( fDirection )
        return false;
    uint32_t count = cx;
    uint32_t bytes = count * sizeof( T );
    uint32_t dst = wrapped_linear( es, di );
    if ( !is_contiguous( di, dst, bytes ) )
        return false;
    uint32_t src = 0;
    if constexpr ( reads_source( op ) )
    {
        src = static_cast<uint32_t>( string_source_pointer( si ) - memory );
        if ( !is_contiguous( si, src, bytes ) )
            return false;
    }
    if constexpr ( StringOp::Movs == op )
    {
        if ( dst > src && dst < src + bytes )
            return false;
        std::memmove( memory + dst, memory + src, bytes );
    }
    else if constexpr ( StringOp::Stos == op )
    {
        if constexpr ( 1 == sizeof( T ) )
            std::memset( memory + dst, al(), bytes );
        else
            for ( uint32_t i = 0; i < bytes; i += 2 )
                store16( memory + dst + i, ax );
    }
    else if constexpr ( StringOp::Lods == op )
        store<T>( get_preg<T>( 0 ), load<T>( memory + src + bytes - sizeof( T ) ) );
    else
    {
        // Find the element the repetition stops at; only that one sets the flags.
        T accumulator = load<T>( get_preg<T>( 0 ) );
        uint32_t last = compare_stop<T>( StringOp::Cmps == op ? memory + src : nullptr, accumulator, memory + dst, count - 1,
                                         RepeatWhileEqual == prefix_repeat_opcode );
        T a = StringOp::Cmps == op ? load<T>( memory + src + last * sizeof( T ) ) : accumulator;
        op_sub<T>( a, load<T>( memory + dst + last * sizeof( T ) ), false );
        count = last + 1;
        bytes = count * sizeof( T );
    }
    if constexpr ( reads_source( op ) )
        si = static_cast<uint16_t>( si + bytes );
    if constexpr ( StringOp::Lods != op )
        di = static_cast<uint16_t>( di + bytes );
    cx = static_cast<uint16_t>( cx - count );
    return true;
}

template <typename T, i8086::StringOp op> uint64_t i8086::string_step()
{
    string_element<T, op>();
    return string_element_cycles<T, op>();
}

template <typename T, i8086::StringOp op> uint64_t i8086::string_instruction()
{
    if ( NoPrefix == prefix_repeat_opcode )
    {
        constexpr bool compare = StringOp::Cmps == op || StringOp::Scas == op;
        return string_step<T, op>() - ( compare ? ElementCyclesFor( model ).compare_once_saves : 0 );
    }
    // CX counts the elements down, one by one or by whole blocks.
    uint16_t count = cx;
    if ( 0 != count && !string_block<T, op>() )
    {
        bool go_on;
        do
        {
            go_on = string_element<T, op>();
            cx--;
        } while ( go_on && 0 != cx );
    }
    return string_element_cycles<T, op>() * static_cast<uint16_t>( count - cx );
}

uint64_t i8086::repeated_string( uint8_t opcode, uint8_t repeat_prefix, uint8_t segment_override )
{
    cpu.prefix_repeat_opcode = repeat_prefix;
    cpu.prefix_segment_override = segment_override;
    uint64_t element_cycles;
    switch ( opcode )
    {
        case 0xA4: element_cycles = cpu.string_instruction<uint8_t, StringOp::Movs>(); break;
        case 0xA5: element_cycles = cpu.string_instruction<uint16_t, StringOp::Movs>(); break;
        case 0xA6: element_cycles = cpu.string_instruction<uint8_t, StringOp::Cmps>(); break;
        case 0xA7: element_cycles = cpu.string_instruction<uint16_t, StringOp::Cmps>(); break;
        case 0xAA: element_cycles = cpu.string_instruction<uint8_t, StringOp::Stos>(); break;
        case 0xAB: element_cycles = cpu.string_instruction<uint16_t, StringOp::Stos>(); break;
        case 0xAC: element_cycles = cpu.string_instruction<uint8_t, StringOp::Lods>(); break;
        case 0xAD: element_cycles = cpu.string_instruction<uint16_t, StringOp::Lods>(); break;
        case 0xAE: element_cycles = cpu.string_instruction<uint8_t, StringOp::Scas>(); break;
        default: element_cycles = cpu.string_instruction<uint16_t, StringOp::Scas>(); break;
    }
    cpu.prefix_repeat_opcode = NoPrefix;
    cpu.prefix_segment_override = NoPrefix;
    return element_cycles;
}

template uint64_t i8086::string_instruction<uint8_t, i8086::StringOp::Movs>();
template uint64_t i8086::string_instruction<uint16_t, i8086::StringOp::Movs>();
template uint64_t i8086::string_instruction<uint8_t, i8086::StringOp::Cmps>();
template uint64_t i8086::string_instruction<uint16_t, i8086::StringOp::Cmps>();
template uint64_t i8086::string_instruction<uint8_t, i8086::StringOp::Stos>();
template uint64_t i8086::string_instruction<uint16_t, i8086::StringOp::Stos>();
template uint64_t i8086::string_instruction<uint8_t, i8086::StringOp::Lods>();
template uint64_t i8086::string_instruction<uint16_t, i8086::StringOp::Lods>();
template uint64_t i8086::string_instruction<uint8_t, i8086::StringOp::Scas>();
template uint64_t i8086::string_instruction<uint16_t, i8086::StringOp::Scas>();
template uint64_t i8086::string_step<uint16_t, i8086::StringOp::Movs>();
template uint64_t i8086::string_step<uint16_t, i8086::StringOp::Cmps>();
template uint64_t i8086::string_step<uint16_t, i8086::StringOp::Stos>();
template uint64_t i8086::string_step<uint16_t, i8086::StringOp::Lods>();
template uint64_t i8086::string_step<uint16_t, i8086::StringOp::Scas>();
