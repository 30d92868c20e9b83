#pragma once
// Terminal input bytes to PC key events, without any I/O: xterm/VT cursor and editing keys,
// F1-F12 in their CSI and SS3 forms with the Shift/Alt/Ctrl modifier parameter, ESC-prefixed
// Alt, control characters and UTF-8 text.

#include <cstddef>
#include <cstdint>
#include <optional>

// Control-key state bits of a key event.
constexpr uint16_t RightAltPressed = 0x0001;
constexpr uint16_t LeftAltPressed = 0x0002;
constexpr uint16_t RightCtrlPressed = 0x0004;
constexpr uint16_t LeftCtrlPressed = 0x0008;
constexpr uint16_t ShiftPressed = 0x0010;
constexpr uint16_t AltPressed = RightAltPressed | LeftAltPressed;
constexpr uint16_t CtrlPressed = RightCtrlPressed | LeftCtrlPressed;

// One key as a PC keyboard and its host would report it.
struct HostKeyEvent
{
    bool keyDown = true;
    uint8_t scancode = 0;         // PC set-1 scan code
    uint8_t character = 0;        // code page 437, 0 for keys without one
    uint16_t controlKeyState = 0; // the bits above

    bool operator==( const HostKeyEvent & ) const = default;
};

struct DecodedInput
{
    size_t consumed = 0;             // 0: the bytes may begin a longer sequence, wait for more
    std::optional<HostKeyEvent> key; // empty for sequences that are no key (mouse, replies ...)
};

// Decodes the first key in bytes[0, length). With noMoreComing (the short wait after the last
// byte has passed) an incomplete sequence is taken as what it is so far: a lone ESC is Esc.
DecodedInput DecodeTerminalInput( const uint8_t * bytes, size_t length, bool noMoreComing );

// US keyboard set-1 scan code of the key that types each 7-bit character.
extern const uint8_t ascii_to_scancode[ 128 ];
