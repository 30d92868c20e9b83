#pragma once
// Text to and keys from a Windows console, in the program's terms: UTF-8 out, and keys as the
// bytes a VT terminal sends for them.

#include <string>
#include <string_view>
#include <windows.h>

namespace vyk {

// Writes as Unicode, whatever the console's code page. False when `handle` is no console.
bool WriteConsoleText( HANDLE handle, std::string_view utf8 );
// Shift, Ctrl, Alt and the lock keys alone are no key presses.
bool IsModifierOnly( WORD virtualKey );
// A key going down: its character in UTF-8 (with Alt: ESC first, as terminals send it), or a
// CSI sequence for a key without a character. Nothing for a modifier alone.
std::string KeyBytes( const KEY_EVENT_RECORD & key );

} // namespace vyk
