#pragma once
// The BIOS keyboard ring buffer (0040:001E-003D, head at 0040:001A, tail at 0040:001C) as the
// DOS console functions read it directly.

#include <cstdint>

bool KeyboardBufferEmpty();
uint16_t KeyboardBufferHeadKey();   // character in the low byte, scan code in the high byte
void RemoveHeadKey();
void ClearKeyboardBuffer();
