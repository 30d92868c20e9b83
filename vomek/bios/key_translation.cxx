// Host key events to the (character, scan code) pairs of a PC BIOS with an enhanced keyboard.

#include "bios/kbd_buffer.hxx"
#include "bios/keyboard.hxx"
#include "host/moxtrace.hxx"

#include <algorithm>
#include <iterator>

namespace
{
struct ScanMapping
{
    uint8_t from, to;
};

// The keypad keys (grey cursor keys share their codes) with Alt and with Ctrl.
constexpr ScanMapping AltKeypad[] = { { 0x47, 0x97 }, { 0x48, 0x98 }, { 0x49, 0x99 }, { 0x4a, 0x4a },
                                      { 0x4b, 0x9b }, { 0x4d, 0x9d }, { 0x4e, 0x4e }, { 0x4f, 0x9f },
                                      { 0x50, 0xa0 }, { 0x51, 0xa1 }, { 0x52, 0xa2 }, { 0x53, 0xa3 } };
constexpr ScanMapping CtrlKeypad[] = { { 0x47, 0x77 }, { 0x48, 0x8d }, { 0x49, 0x84 }, { 0x4a, 0x8e },
                                       { 0x4b, 0x73 }, { 0x4c, 0x8f }, { 0x4d, 0x74 }, { 0x4f, 0x75 },
                                       { 0x50, 0x91 }, { 0x51, 0x76 }, { 0x52, 0x92 }, { 0x53, 0x93 } };
constexpr ScanMapping ShiftKeypadDigits[] = { { 0x47, '7' }, { 0x48, '8' }, { 0x49, '9' }, { 0x4b, '4' },
                                              { 0x4c, '5' }, { 0x4d, '6' }, { 0x4f, '1' }, { 0x50, '2' },
                                              { 0x51, '3' }, { 0x52, '0' }, { 0x53, '.' } };
// Keys that give no character with Ctrl on a PC: 1 3 4 5 7 8 9 0 = ; ' ` , . /
constexpr uint8_t CtrlRefused[] = { 0x02, 0x04, 0x05, 0x06, 0x08, 0x09, 0x0a, 0x0b, 0x0d, 0x27, 0x28, 0x29, 0x33, 0x34, 0x35 };
constexpr uint8_t LoneModifiers[] = { 0x1d, 0x2a, 0x36, 0x38, 0x3a };

template <typename Table> const ScanMapping * Find( const Table & table, uint8_t from )
{
    auto it = std::find_if( std::begin( table ), std::end( table ), [ from ]( const ScanMapping & m ) { return m.from == from; } );
    return it == std::end( table ) ? nullptr : &*it;
}

template <typename Table> bool Contains( const Table & table, uint8_t value )
{
    return std::end( table ) != std::find( std::begin( table ), std::end( table ), value );
}

bool IsF1ToF10( uint8_t scan ) { return scan >= 0x3b && scan <= 0x44; }

void PlainOrShifted( uint8_t & scan, uint8_t & ch, bool shift )
{
    if ( 0x57 == scan || 0x58 == scan )
    {
        scan = (uint8_t) ( ( shift ? 0x87 : 0x85 ) + scan - 0x57 );
        return;
    }
    if ( !shift )
        return;
    if ( 0x0f == scan )
        ch = 0;
    else if ( IsF1ToF10( scan ) )
        scan = (uint8_t) ( 0x54 + scan - 0x3b );
    else if ( const ScanMapping * digit = Find( ShiftKeypadDigits, scan ) )
        ch = digit->to;
}

// The characters whose Alt form is a scan code alone. True when ch was one of them.
bool AltByCharacter( uint8_t & scan, uint8_t & ch )
{
    static constexpr ScanMapping byCharacter[] = { { 0x08, 0x0e }, { '-', 0x82 }, { '0', 0x81 },  { ';', 0x27 },
                                                   { '=', 0x83 },  { '[', 0x1a }, { '\\', 0x2b }, { ']', 0x1b } };
    if ( ch >= '1' && ch <= '9' )
        scan = (uint8_t) ( 0x78 + ch - '1' );
    else if ( const ScanMapping * m = Find( byCharacter, ch ) )
        scan = m->to;
    else if ( !( ch >= 'a' && ch <= 'z' ) )
        return false;
    ch = 0;
    return true;
}

void AltByScan( uint8_t & scan, uint8_t & ch )
{
    if ( 0x01 == scan || 0x37 == scan )
        ch = 0;
    else if ( 0x0f == scan || 0x35 == scan )
    {
        scan = 0x0f == scan ? 0xa5 : 0xa4;
        ch = 0;
    }
    else if ( IsF1ToF10( scan ) )
        scan = (uint8_t) ( 0x68 + scan - 0x3b );
    else if ( 0x57 == scan || 0x58 == scan )
        scan = (uint8_t) ( 0x8b + scan - 0x57 );
    else if ( const ScanMapping * m = Find( AltKeypad, scan ) )
    {
        scan = m->to;
        ch = 0;
    }
}

// Ctrl with - [ ] \ gives their control characters.
void CtrlPunctuation( uint8_t scan, uint8_t & ch )
{
    static constexpr ScanMapping controlCharacters[] = { { 0x0c, 0x1f }, { 0x1a, 0x1b }, { 0x1b, 0x1d }, { 0x2b, 0x1c } };
    if ( const ScanMapping * m = Find( controlCharacters, scan ) )
        ch = m->to;
}

void CtrlSix( uint8_t scan, uint8_t & ch )
{
    if ( 0x07 == scan && 0 == ch )
        ch = 0x1e;
}

void Ctrl( uint8_t & scan, uint8_t & ch )
{
    CtrlSix( scan, ch );
    CtrlPunctuation( scan, ch );
    if ( 0x0f == scan || 0x35 == scan || 0x37 == scan )
    {
        scan = 0x0f == scan ? 0x94 : 0x35 == scan ? 0x95 : 0x96;
        ch = 0;
    }
    else if ( IsF1ToF10( scan ) )
        scan = (uint8_t) ( 0x5e + scan - 0x3b );
    else if ( 0x57 == scan || 0x58 == scan )
        scan = (uint8_t) ( 0x89 + scan - 0x57 );
    else if ( const ScanMapping * m = Find( CtrlKeypad, scan ) )
    {
        scan = m->to;
        ch = 0;
    }
}
} // namespace

bool process_key_event( const HostKeyEvent & rec, uint8_t & asciiChar, uint8_t & scancode )
{
    if ( !rec.keyDown )
        return false;
    uint8_t scan = rec.scancode;
    uint8_t ch = rec.character;
    if ( 0 == ch && Contains( LoneModifiers, scan ) )
        return false;

    bool shift = 0 != ( rec.controlKeyState & ShiftPressed );
    bool ctrl = 0 != ( rec.controlKeyState & CtrlPressed );
    bool alt = 0 != ( rec.controlKeyState & AltPressed );
    tracer.Trace( "    process key event sc/asc %02x%02x, shift %d, ctrl %d, alt %d\n", scan, ch, shift, ctrl, alt );

    if ( ctrl && Contains( CtrlRefused, scan ) )
        return false;
    if ( alt && ( '\'' == ch || ',' == ch || '.' == ch || '`' == ch || '/' == ch || 0x4c == scan ) )
        return false;
    if ( CKbdBuffer().IsFull() )
        return false;

    if ( !ctrl && !alt )
        PlainOrShifted( scan, ch, shift );
    else if ( alt && !ctrl )
    {
        AltByCharacter( scan, ch );
        AltByScan( scan, ch );
    }
    else if ( ctrl && !alt )
        Ctrl( scan, ch );
    else
    {
        // AltGr and Ctrl+Alt: the Alt character forms, else Ctrl+6; Ctrl punctuation; Alt keys.
        if ( !AltByCharacter( scan, ch ) )
            CtrlSix( scan, ch );
        CtrlPunctuation( scan, ch );
        AltByScan( scan, ch );
    }
    asciiChar = ch;
    scancode = scan;
    return true;
}
