// The emulator's own rules that the recorded 8086 does not follow:
// - SHR with a count above the operand size gives 0 and leaves CF alone; so does a word SHL
//   (the hardware shifts CF out to 0).
// - Outside the arithmetic group, LES and LDS, a word operand at offset FFFFh takes its high
//   byte from the next linear byte, not from offset 0000h of the segment. The vectors reach
//   this through near CALL and JMP via memory.

#include "tools/conformance/part_rules.hxx"

namespace conformance
{
namespace
{
enum Register { AX, BX, CX, DX, CS, SS, DS, ES, SP, BP, SI, DI, IP, FLAGS };

constexpr uint16_t CarryFlag = 0x0001;

uint16_t Reg( const nlohmann::json & initial, const char * name ) { return initial[ "regs" ][ name ].get<uint16_t>(); }

uint8_t InitialByte( const nlohmann::json & initial, uint32_t address )
{
    for ( const auto & pair : initial[ "ram" ] )
        if ( pair[ 0 ].get<uint32_t>() == address )
            return pair[ 1 ].get<uint8_t>();
    return 0; // the runner clears memory the vectors do not list
}

struct MemoryOperand
{
    uint16_t segment;
    uint16_t offset;
};

// The ModR/M memory operand's segment and offset from the initial registers; false for a
// register operand.
bool DecodeMemoryOperand( const std::vector<uint8_t> & bytes, size_t at, int override_segment,
                          const nlohmann::json & initial, MemoryOperand & operand )
{
    uint8_t modrm = bytes[ at + 1 ];
    uint8_t mod = modrm >> 6, rm = modrm & 7;
    if ( 3 == mod )
        return false;
    uint16_t bx = Reg( initial, "bx" ), bp = Reg( initial, "bp" ), si = Reg( initial, "si" ), di = Reg( initial, "di" );
    const uint16_t bases[ 8 ] = { static_cast<uint16_t>( bx + si ), static_cast<uint16_t>( bx + di ),
                                  static_cast<uint16_t>( bp + si ), static_cast<uint16_t>( bp + di ), si, di, bp, bx };
    bool stack = 2 == rm || 3 == rm || ( 6 == rm && 0 != mod );
    uint16_t offset = bases[ rm ];
    if ( 0 == mod && 6 == rm )
        offset = static_cast<uint16_t>( bytes[ at + 2 ] | ( bytes[ at + 3 ] << 8 ) );
    else if ( 1 == mod )
        offset = static_cast<uint16_t>( offset + static_cast<int8_t>( bytes[ at + 2 ] ) );
    else if ( 2 == mod )
        offset = static_cast<uint16_t>( offset + ( bytes[ at + 2 ] | ( bytes[ at + 3 ] << 8 ) ) );
    static const char * const segment_names[ 4 ] = { "es", "cs", "ss", "ds" };
    int segment = override_segment >= 0 ? override_segment : ( stack ? 2 : 3 );
    operand = { Reg( initial, segment_names[ segment ] ), offset };
    return true;
}
} // namespace

std::string ApplyOwnRules( const std::vector<uint8_t> & bytes, const nlohmann::json & initial, uint16_t expected[ 14 ],
                           std::vector<std::pair<uint32_t, uint8_t>> & )
{
    size_t at = 0;
    int override_segment = -1;
    while ( at < bytes.size() && ( 0x26 == ( bytes[ at ] & 0xE7 ) || 0xF2 == bytes[ at ] || 0xF3 == bytes[ at ] ) )
    {
        if ( 0x26 == ( bytes[ at ] & 0xE7 ) )
            override_segment = ( bytes[ at ] >> 3 ) & 3;
        at++;
    }
    if ( at + 1 >= bytes.size() )
        return {};
    uint8_t op = bytes[ at ], reg = ( bytes[ at + 1 ] >> 3 ) & 7;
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

    MemoryOperand operand;
    if ( 0xFF == op && ( 2 == reg || 4 == reg ) && DecodeMemoryOperand( bytes, at, override_segment, initial, operand ) &&
         0xFFFF == operand.offset )
    {
        uint32_t linear = ( ( static_cast<uint32_t>( operand.segment ) << 4 ) + operand.offset ) & 0xFFFFF;
        uint16_t own = static_cast<uint16_t>( InitialByte( initial, linear ) | ( InitialByte( initial, linear + 1 ) << 8 ) );
        if ( own == expected[ IP ] )
            return {};
        expected[ IP ] = own;
        return "a near CALL or JMP through a word at offset FFFFh reads the next linear byte";
    }
    return {};
}
} // namespace conformance
