#include "port/windows/console_io.hxx"

#include "port/windows/wide_text.hxx"
#include "text/cp437.hxx"

#include <algorithm>

namespace vyk {

bool WriteConsoleText( HANDLE handle, std::string_view utf8 )
{
    const std::wstring wide = Widen( utf8 );
    std::wstring_view rest = wide;
    while ( !rest.empty() )
    {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>( std::min<std::size_t>( rest.size(), 16384 ) );
        if ( !WriteConsoleW( handle, rest.data(), chunk, &written, nullptr ) || written == 0 )
            return false;
        rest.remove_prefix( written );
    }
    return true;
}

bool IsModifierOnly( WORD virtualKey )
{
    switch ( virtualKey )
    {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
        return true;
    default:
        return false;
    }
}

std::string KeyBytes( const KEY_EVENT_RECORD & key )
{
    if ( !key.bKeyDown || IsModifierOnly( key.wVirtualKeyCode ) )
        return {};
    wchar_t c = key.uChar.UnicodeChar;
    // Wine's terminal console gives Esc without its character.
    if ( c == 0 && key.wVirtualKeyCode == VK_ESCAPE )
        c = 0x1B;
    // Cursor and function keys: the key decoder needs to know only that one came.
    if ( c == 0 )
        return "\x1b[~";
    if ( c >= 0xD800 && c <= 0xDFFF )
        return {};
    // AltGr is Ctrl and right Alt together and gives a character of its own.
    const DWORD state = key.dwControlKeyState;
    const bool altGr = ( state & RIGHT_ALT_PRESSED ) && ( state & LEFT_CTRL_PRESSED );
    const bool alt = ( state & ( LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED ) ) && !altGr;
    std::string bytes = alt ? "\x1b" : "";
    for ( WORD i = 0; i < std::max<WORD>( key.wRepeatCount, 1 ); ++i )
        bytes += Utf8( static_cast<char32_t>( c ) );
    return bytes;
}

} // namespace vyk
