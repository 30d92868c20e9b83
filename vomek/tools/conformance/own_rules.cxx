// The emulator's own rules that the recorded 8086 does not follow:
// - SHR with a count above the operand size gives 0 and leaves CF alone; so does a word SHL
//   (the hardware shifts CF out to 0).
// - A word (or far pointer) in memory is read and written as consecutive linear bytes: at
//   offset FFFFh its high byte is the next linear byte, not offset 0000h of the segment, and
//   at linear FFFFFh it is the byte at 100000h. The two-operand arithmetic, the immediate group
//   and LES/LDS keep the hardware's offset wrap (but not its 1 MB wrap) for their operand.
//   Such a vector is rewritten so that the byte the hardware used sits where this emulator
//   looks, and a byte the hardware wrote is expected there instead.

#include "tools/conformance/own_rules.hxx"

#include <algorithm>
#include <optional>

namespace conformance
{
namespace
{
enum Register
{
    AX,
    BX,
    CX,
    DX,
    CS,
    SS,
    DS,
    ES,
    SP,
    BP,
    SI,
    DI,
    IP,
    FLAGS
};

constexpr uint16_t CarryFlag = 0x0001;
constexpr uint16_t DirectionFlag = 0x0400;
constexpr uint32_t LinearMask = 0xFFFFF;
constexpr int SegmentES = 0, SegmentSS = 2, SegmentDS = 3;

uint16_t Reg( const nlohmann::json & initial, const char * name ) { return initial[ "regs" ][ name ].get<uint16_t>(); }

uint16_t SegmentValue( const nlohmann::json & initial, int segment )
{
    static const char * const segment_names[ 4 ] = { "es", "cs", "ss", "ds" };
    return Reg( initial, segment_names[ segment ] );
}

uint32_t Wrapped( uint16_t segment, uint16_t offset )
{
    return ( ( static_cast<uint32_t>( segment ) << 4 ) + offset ) & LinearMask;
}

// How this emulator finds the bytes of a memory operand after the first.
enum class Layout : uint8_t
{
    Linear,      // the next linear bytes, unwrapped
    SegmentWord, // a word whose high byte wraps to offset 0000h, but not at 1 MB
};

struct Access
{
    uint16_t segment;
    uint16_t offset;
    uint8_t size;
    Layout layout;

    uint32_t HardwareAddress( uint8_t i ) const { return Wrapped( segment, static_cast<uint16_t>( offset + i ) ); }
    uint32_t OwnAddress( uint8_t i ) const
    {
        uint32_t first = Wrapped( segment, offset );
        if ( Layout::SegmentWord == layout && 0xFFFF == offset && 0 != i )
            return Wrapped( segment, 0 );
        return first + i;
    }
};

struct Prefixes
{
    size_t opcode_at = 0;
    int override_segment = -1;
    bool repeat = false;
};

Prefixes ReadPrefixes( const std::vector<uint8_t> & bytes )
{
    Prefixes p;
    for ( ; p.opcode_at < bytes.size(); p.opcode_at++ )
    {
        uint8_t b = bytes[ p.opcode_at ];
        if ( 0x26 == ( b & 0xE7 ) )
            p.override_segment = ( b >> 3 ) & 3;
        else if ( 0xF2 == b || 0xF3 == b )
            p.repeat = true;
        else
            break;
    }
    return p;
}

// The ModR/M memory operand's segment and offset from the initial registers; nothing for a
// register operand.
std::optional<Access> ModRMOperand( const std::vector<uint8_t> & bytes, const Prefixes & prefixes, const nlohmann::json & initial,
                                    uint8_t size, Layout layout )
{
    size_t at = prefixes.opcode_at;
    if ( at + 1 >= bytes.size() )
        return std::nullopt;
    uint8_t modrm = bytes[ at + 1 ];
    uint8_t mod = modrm >> 6, rm = modrm & 7;
    if ( 3 == mod )
        return std::nullopt;
    auto byte_at = [ & ]( size_t i ) -> uint8_t { return i < bytes.size() ? bytes[ i ] : 0; };
    uint16_t bx = Reg( initial, "bx" ), bp = Reg( initial, "bp" ), si = Reg( initial, "si" ), di = Reg( initial, "di" );
    const uint16_t bases[ 8 ] = { static_cast<uint16_t>( bx + si ),
                                  static_cast<uint16_t>( bx + di ),
                                  static_cast<uint16_t>( bp + si ),
                                  static_cast<uint16_t>( bp + di ),
                                  si,
                                  di,
                                  bp,
                                  bx };
    bool stack = 2 == rm || 3 == rm || ( 6 == rm && 0 != mod );
    uint16_t disp16 = static_cast<uint16_t>( byte_at( at + 2 ) | ( byte_at( at + 3 ) << 8 ) );
    uint16_t offset = bases[ rm ];
    if ( 0 == mod && 6 == rm )
        offset = disp16;
    else if ( 1 == mod )
        offset = static_cast<uint16_t>( offset + static_cast<int8_t>( byte_at( at + 2 ) ) );
    else if ( 2 == mod )
        offset = static_cast<uint16_t>( offset + disp16 );
    int segment = prefixes.override_segment >= 0 ? prefixes.override_segment : ( stack ? SegmentSS : SegmentDS );
    return Access { SegmentValue( initial, segment ), offset, size, layout };
}

bool IsArithmeticWordForm( uint8_t op ) { return ( op < 0x40 && 1 == ( op & 5 ) ) || 0x81 == op || 0x83 == op; }

// The word string elements' operands: source DS:SI (or the override), destination ES:DI.
void StringOperands( const Prefixes & prefixes, const nlohmann::json & initial, bool source, bool destination,
                     std::vector<Access> & accesses )
{
    uint32_t count = prefixes.repeat ? Reg( initial, "cx" ) : 1;
    int16_t step = ( Reg( initial, "flags" ) & DirectionFlag ) ? -2 : 2;
    uint16_t source_segment = SegmentValue( initial, prefixes.override_segment >= 0 ? prefixes.override_segment : SegmentDS );
    uint16_t si = Reg( initial, "si" ), di = Reg( initial, "di" ), es = SegmentValue( initial, SegmentES );
    for ( uint32_t k = 0; k < count; k++ )
    {
        uint16_t delta = static_cast<uint16_t>( step * static_cast<int32_t>( k ) );
        if ( source )
            accesses.push_back( { source_segment, static_cast<uint16_t>( si + delta ), 2, Layout::Linear } );
        if ( destination )
            accesses.push_back( { es, static_cast<uint16_t>( di + delta ), 2, Layout::Linear } );
    }
}

// Every word or far-pointer operand in memory of the instruction, as this emulator lays it out.
std::vector<Access> WordAccesses( const std::vector<uint8_t> & bytes, const nlohmann::json & initial )
{
    Prefixes prefixes = ReadPrefixes( bytes );
    std::vector<Access> accesses;
    if ( prefixes.opcode_at >= bytes.size() )
        return accesses;
    uint8_t op = bytes[ prefixes.opcode_at ];
    uint8_t reg = prefixes.opcode_at + 1 < bytes.size() ? ( bytes[ prefixes.opcode_at + 1 ] >> 3 ) & 7 : 0;
    auto add = [ & ]( std::optional<Access> a ) {
        if ( a )
            accesses.push_back( *a );
    };
    switch ( op )
    {
        case 0x85:
        case 0x87:
        case 0x89:
        case 0x8B:
        case 0x8C:
        case 0x8E:
        case 0x8F:
        case 0xC7:
        case 0xD1:
        case 0xD3:
        case 0xF7: add( ModRMOperand( bytes, prefixes, initial, 2, Layout::Linear ) ); break;
        case 0xFF: // CALL far and JMP far read a whole far pointer
            add( ModRMOperand( bytes, prefixes, initial, 3 == reg || 5 == reg ? 4 : 2, Layout::Linear ) );
            break;
        case 0xC4:
        case 0xC5:
        {
            std::optional<Access> a = ModRMOperand( bytes, prefixes, initial, 2, Layout::SegmentWord );
            add( a );
            // The segment word: past offset FFFDh or 1 MB it wraps like the hardware's.
            if ( a && a->offset <= 0xFFFD && Wrapped( a->segment, a->offset ) + 2 <= LinearMask )
                accesses.push_back( { a->segment, static_cast<uint16_t>( a->offset + 2 ), 2, Layout::Linear } );
            break;
        }
        case 0xA1:
        case 0xA3:
            if ( prefixes.opcode_at + 2 < bytes.size() )
                accesses.push_back(
                    { SegmentValue( initial, prefixes.override_segment >= 0 ? prefixes.override_segment : SegmentDS ),
                      static_cast<uint16_t>( bytes[ prefixes.opcode_at + 1 ] | ( bytes[ prefixes.opcode_at + 2 ] << 8 ) ), 2,
                      Layout::Linear } );
            break;
        case 0xA7: StringOperands( prefixes, initial, true, true, accesses ); break;  // CMPSW
        case 0xAD: StringOperands( prefixes, initial, true, false, accesses ); break; // LODSW
        case 0xAF: StringOperands( prefixes, initial, false, true, accesses ); break; // SCASW
        default:
            if ( IsArithmeticWordForm( op ) )
                add( ModRMOperand( bytes, prefixes, initial, 2, Layout::SegmentWord ) );
            break;
    }
    return accesses;
}

RamBytes::iterator Find( RamBytes & ram, uint32_t address )
{
    return std::find_if( ram.begin(), ram.end(), [ & ]( const auto & pair ) { return pair.first == address; } );
}

uint8_t ValueAt( RamBytes & ram, uint32_t address )
{
    auto it = Find( ram, address );
    return it == ram.end() ? 0 : it->second; // the runner clears memory the vectors do not list
}

void Set( RamBytes & ram, uint32_t address, uint8_t value )
{
    auto it = Find( ram, address );
    if ( it == ram.end() )
        ram.emplace_back( address, value );
    else
        it->second = value;
}

// Moves the bytes that this emulator finds elsewhere than the hardware; false when the vector
// cannot be rewritten because the new place holds something else already.
bool RelocateBytes( const std::vector<Access> & accesses, RamBytes & initial_ram, RamBytes & expected_ram, bool & changed )
{
    RamBytes original_initial = initial_ram, original_expected = expected_ram;
    for ( const Access & a : accesses )
    {
        for ( uint8_t i = 1; i < a.size; i++ )
        {
            uint32_t hardware = a.HardwareAddress( i ), own = a.OwnAddress( i );
            if ( hardware == own )
                continue;
            uint8_t before = ValueAt( original_initial, hardware );
            bool written = Find( original_expected, hardware ) != original_expected.end();
            uint8_t after = written ? ValueAt( original_expected, hardware ) : before;
            if ( ValueAt( original_initial, own ) != before && Find( original_initial, own ) != original_initial.end() )
                return false;
            if ( Find( original_expected, own ) != original_expected.end() && ValueAt( original_expected, own ) != after )
                return false;
            Set( initial_ram, own, before );
            if ( written )
            {
                Set( expected_ram, hardware, before );
                Set( expected_ram, own, after );
            }
            changed = true;
        }
    }
    return true;
}
} // namespace

std::string ApplyOwnRules( const std::vector<uint8_t> & bytes, const nlohmann::json & initial, uint16_t expected[ 14 ],
                           RamBytes & initial_ram, RamBytes & expected_ram )
{
    Prefixes prefixes = ReadPrefixes( bytes );
    if ( prefixes.opcode_at + 1 >= bytes.size() )
        return {};
    uint8_t op = bytes[ prefixes.opcode_at ], reg = ( bytes[ prefixes.opcode_at + 1 ] >> 3 ) & 7;
    uint16_t initial_carry = Reg( initial, "flags" ) & CarryFlag;

    if ( op >= 0xD2 && op <= 0xD3 && ( 5 == reg || ( 4 == reg && 0xD3 == op ) ) )
    {
        unsigned size = 0xD3 == op ? 16 : 8;
        if ( ( Reg( initial, "cx" ) & 0xFF ) > size )
        {
            uint16_t own = static_cast<uint16_t>( ( expected[ FLAGS ] & ~CarryFlag ) | initial_carry );
            if ( own == expected[ FLAGS ] )
                return {};
            expected[ FLAGS ] = own;
            return 5 == reg ? "SHR by more than the operand size leaves CF unchanged"
                            : "word SHL by more than 16 leaves CF unchanged";
        }
    }

    RamBytes new_initial = initial_ram, new_expected = expected_ram;
    bool changed = false;
    if ( RelocateBytes( WordAccesses( bytes, initial ), new_initial, new_expected, changed ) && changed )
    {
        initial_ram = std::move( new_initial );
        expected_ram = std::move( new_expected );
        return "a word in memory is read and written as consecutive linear bytes";
    }
    return {};
}
} // namespace conformance
