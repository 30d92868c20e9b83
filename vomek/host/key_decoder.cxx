#include "host/key_decoder.hxx"

#include "host/cp437.hxx"

#include <cstring>

const uint8_t ascii_to_scancode[ 128 ] = {
    0x00, 0x1e, 0x30, 0x2e, 0x20, 0x12, 0x21, 0x22, 0x23, 0x0f, 0x1c, 0x25, 0x26, 0x1c, 0x31, 0x18, 0x19, 0x10, 0x13,
    0x1f, 0x14, 0x16, 0x2f, 0x11, 0x2d, 0x15, 0x2c, 0x01, 0x2b, 0x1b, 0x00, 0x00, 0x39, 0x02, 0x28, 0x04, 0x05, 0x06,
    0x08, 0x28, 0x0a, 0x0b, 0x09, 0x0d, 0x33, 0x0c, 0x34, 0x35, 0x0b, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
    0x0a, 0x27, 0x27, 0x33, 0x0d, 0x34, 0x35, 0x03, 0x1e, 0x30, 0x2e, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25,
    0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1f, 0x14, 0x16, 0x2f, 0x11, 0x2d, 0x15, 0x2c, 0x1a, 0x2b, 0x1b, 0x07,
    0x0c, 0x29, 0x1e, 0x30, 0x2e, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10,
    0x13, 0x1f, 0x14, 0x16, 0x2f, 0x11, 0x2d, 0x15, 0x2c, 0x1a, 0x2b, 0x1b, 0x29, 0x0e,
};

namespace
{
constexpr uint8_t Esc = 0x1b;

constexpr uint8_t ScanF1 = 0x3b, ScanF11 = 0x57, ScanF12 = 0x58;
constexpr uint8_t ScanHome = 0x47, ScanUp = 0x48, ScanPgUp = 0x49, ScanLeft = 0x4b, ScanCentre = 0x4c, ScanRight = 0x4d,
                  ScanEnd = 0x4f, ScanDown = 0x50, ScanPgDn = 0x51, ScanIns = 0x52, ScanDel = 0x53;

HostKeyEvent Key( uint8_t scancode, uint8_t character, uint16_t state = 0 ) { return { true, scancode, character, state }; }

// A printable ASCII character or a control byte as the key that types it.
HostKeyEvent KeyForByte( uint8_t b )
{
    switch ( b )
    {
        case 0x0d: return Key( 0x1c, 0x0d );
        case 0x09: return Key( 0x0f, 0x09 );
        case 0x7f:
        case 0x08: return Key( 0x0e, 0x08 ); // Backspace, in either convention
        case Esc: return Key( 0x01, Esc );
        case 0x0a: return Key( 0x1c, 0x0a, LeftCtrlPressed ); // Ctrl+Enter
        case 0x00: return Key( 0x03, 0x00, LeftCtrlPressed ); // Ctrl+2 (Ctrl+@)
        case 0x1c: return Key( 0x2b, 0x1c, LeftCtrlPressed ); // Ctrl+backslash
        case 0x1d: return Key( 0x1b, 0x1d, LeftCtrlPressed ); // Ctrl+]
        case 0x1e: return Key( 0x07, 0x00, LeftCtrlPressed ); // Ctrl+6, which a PC turns into 1Eh
        case 0x1f: return Key( 0x0c, 0x1f, LeftCtrlPressed ); // Ctrl+-
        default: break;
    }
    if ( b < 0x20 )
        return Key( ascii_to_scancode[ b ], b, LeftCtrlPressed );
    bool shifted = ( b >= 'A' && b <= 'Z' ) || ( nullptr != strchr( "~!@#$%^&*()_+{}|:\"<>?", b ) );
    return Key( ascii_to_scancode[ b & 0x7f ], b, shifted ? ShiftPressed : 0 );
}

// xterm modifier parameter: 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8).
uint16_t ModifierState( int parameter )
{
    if ( parameter < 2 )
        return 0;
    int bits = parameter - 1;
    uint16_t state = 0;
    if ( bits & 1 )
        state |= ShiftPressed;
    if ( bits & ( 2 | 8 ) )
        state |= LeftAltPressed;
    if ( bits & 4 )
        state |= LeftCtrlPressed;
    return state;
}

// Scan code of the final letter of CSI/SS3 cursor and F1-F4 sequences; 0 if none.
uint8_t ScanForFinalLetter( uint8_t final )
{
    switch ( final )
    {
        case 'A': return ScanUp;
        case 'B': return ScanDown;
        case 'C': return ScanRight;
        case 'D': return ScanLeft;
        case 'E': return ScanCentre;
        case 'H': return ScanHome;
        case 'F': return ScanEnd;
        case 'P': return ScanF1;
        case 'Q': return ScanF1 + 1;
        case 'R': return ScanF1 + 2;
        case 'S': return ScanF1 + 3;
        default: return 0;
    }
}

// Scan code of "CSI number ~"; 0 if none.
uint8_t ScanForTildeNumber( int number )
{
    switch ( number )
    {
        case 1:
        case 7: return ScanHome;
        case 2: return ScanIns;
        case 3: return ScanDel;
        case 4:
        case 8: return ScanEnd;
        case 5: return ScanPgUp;
        case 6: return ScanPgDn;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return (uint8_t) ( ScanF1 + number - 11 );
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return (uint8_t) ( ScanF1 + 5 + number - 17 );
        case 23: return ScanF11;
        case 24: return ScanF12;
        default: return 0;
    }
}

// bytes[0] is ESC and bytes[1] '['. Parameters are decimal numbers separated by ';'.
DecodedInput DecodeCsi( const uint8_t * bytes, size_t length, bool noMoreComing )
{
    // Linux console F1-F5: ESC [ [ A..E.
    if ( length >= 3 && '[' == bytes[ 2 ] )
    {
        if ( length < 4 )
            return noMoreComing ? DecodedInput { 1, Key( 0x01, Esc ) } : DecodedInput {};
        uint8_t letter = bytes[ 3 ];
        if ( letter >= 'A' && letter <= 'E' )
            return { 4, Key( (uint8_t) ( ScanF1 + letter - 'A' ), 0 ) };
        return { 4, std::nullopt };
    }

    int parameters[ 4 ] = {};
    int count = 0;
    bool haveDigit = false;
    size_t i = 2;
    for ( ; i < length; i++ )
    {
        uint8_t b = bytes[ i ];
        if ( b >= '0' && b <= '9' )
        {
            haveDigit = true;
            if ( count < 4 && parameters[ count ] < 10000 )
                parameters[ count ] = parameters[ count ] * 10 + ( b - '0' );
        }
        else if ( ';' == b )
        {
            count++;
            haveDigit = false;
        }
        else if ( b >= 0x20 && b < 0x40 )
            continue; // private markers and intermediates: such sequences are replies, not keys
        else
            break;
    }
    if ( i >= length )
        return noMoreComing ? DecodedInput { 1, Key( 0x01, Esc ) } : DecodedInput {};
    if ( haveDigit || count > 0 )
        count++;
    uint8_t final = bytes[ i ];
    size_t consumed = i + 1;
    if ( final < 0x40 || final > 0x7e )
        return { i, std::nullopt }; // not a CSI sequence after all: drop what came so far

    uint16_t state = ModifierState( count >= 2 ? parameters[ 1 ] : 0 );
    if ( '~' == final )
    {
        // xterm's modifyOtherKeys form: CSI 27 ; modifier ; character ~
        if ( 27 == parameters[ 0 ] && count >= 3 && parameters[ 2 ] > 0 && parameters[ 2 ] < 0x80 )
        {
            HostKeyEvent key = KeyForByte( (uint8_t) parameters[ 2 ] );
            key.controlKeyState |= state;
            return { consumed, key };
        }
        uint8_t scan = ScanForTildeNumber( parameters[ 0 ] );
        if ( 0 == scan )
            return { consumed, std::nullopt };
        return { consumed, Key( scan, 0, state ) };
    }
    if ( 'Z' == final )
        return { consumed, Key( 0x0f, 0x09, ShiftPressed | state ) };
    uint8_t scan = ScanForFinalLetter( final );
    if ( 0 == scan )
        return { consumed, std::nullopt };
    return { consumed, Key( scan, 0, state ) };
}

// bytes[0] is ESC and bytes[1] 'O'.
DecodedInput DecodeSs3( const uint8_t * bytes, size_t length, bool noMoreComing )
{
    size_t i = 2;
    int modifier = 0;
    while ( i < length && bytes[ i ] >= '0' && bytes[ i ] <= '9' )
        modifier = modifier * 10 + ( bytes[ i++ ] - '0' );
    if ( i >= length )
    {
        if ( !noMoreComing )
            return {};
        return { 2, Key( ascii_to_scancode[ 'O' ], 'O', ShiftPressed | LeftAltPressed ) };
    }
    uint8_t scan = ScanForFinalLetter( bytes[ i ] );
    if ( 0 == scan )
        return { i + 1, std::nullopt };
    return { i + 1, Key( scan, 0, ModifierState( modifier ) ) };
}

// A UTF-8 sequence starting at bytes[0] (>= 80h) as the code page 437 character it shows.
DecodedInput DecodeUtf8( const uint8_t * bytes, size_t length, bool noMoreComing )
{
    uint8_t lead = bytes[ 0 ];
    size_t need = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    if ( 1 == need || lead >= 0xf8 )
        return { 1, std::nullopt };
    if ( length < need )
        return noMoreComing ? DecodedInput { length, std::nullopt } : DecodedInput {};
    char32_t code = lead & ( 0x7f >> need );
    for ( size_t i = 1; i < need; i++ )
    {
        if ( 0x80 != ( bytes[ i ] & 0xc0 ) )
            return { i, std::nullopt };
        code = ( code << 6 ) | ( bytes[ i ] & 0x3f );
    }
    int character = UnicodeToCP437( code );
    if ( character < 0 )
        return { need, std::nullopt };
    return { need, Key( character < 0x80 ? ascii_to_scancode[ character ] : 0, (uint8_t) character ) };
}
} // namespace

DecodedInput DecodeTerminalInput( const uint8_t * bytes, size_t length, bool noMoreComing )
{
    if ( 0 == length )
        return {};
    uint8_t first = bytes[ 0 ];
    if ( first >= 0x80 )
        return DecodeUtf8( bytes, length, noMoreComing );
    if ( Esc != first )
        return { 1, KeyForByte( first ) };

    if ( 1 == length )
        return noMoreComing ? DecodedInput { 1, KeyForByte( Esc ) } : DecodedInput {};
    if ( '[' == bytes[ 1 ] )
        return DecodeCsi( bytes, length, noMoreComing );
    if ( 'O' == bytes[ 1 ] )
        return DecodeSs3( bytes, length, noMoreComing );

    // ESC before any other key is that key with Alt (ESC ESC [ A is Alt+Up).
    DecodedInput rest = DecodeTerminalInput( bytes + 1, length - 1, noMoreComing );
    if ( 0 == rest.consumed )
        return rest;
    if ( rest.key )
        rest.key->controlKeyState |= LeftAltPressed;
    rest.consumed += 1;
    return rest;
}
