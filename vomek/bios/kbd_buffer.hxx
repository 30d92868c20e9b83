#pragma once
// The BIOS keyboard ring buffer at 0040:001E-003D with its head and tail words at 0040:001A and
// 0040:001C. Each key is two bytes, character then scan code; at most 15 keys fit.

#include "cpu/memory_map.hxx"

#include <cstdint>

constexpr uint16_t KbdBufferStart = BiosOffsetKbdBuffer;
constexpr uint16_t KbdBufferEnd = 0x003e; // one past the last byte

class CKbdBuffer
{
public:
    CKbdBuffer();

    bool IsEmpty() const;
    bool IsFull() const;
    // Stores one key unless the buffer is full (false then).
    bool Add( uint8_t asciiChar, uint8_t scancode );
    // The key at the head; the buffer must not be empty.
    uint8_t CurAsciiChar() const;
    uint8_t CurScancode() const;
    // Takes one byte at the head (a key is two calls, character first); not on an empty buffer.
    uint8_t Consume();
    // Takes the whole key at the head; not on an empty buffer.
    void RemoveKey();
    // 16 minus the keys stored.
    unsigned FreeSpots() const;

private:
    uint16_t Head() const;
    uint16_t Tail() const;
    static uint16_t Next( uint16_t offset, uint16_t step );

    uint8_t * pbiosdata;
    uint8_t * phead;
    uint8_t * ptail;
};
