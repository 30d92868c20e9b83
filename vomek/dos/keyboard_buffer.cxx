/*
 * Reads and removes keys in the BIOS ring buffer through its head and tail words in emulated
 * memory; equal words mean empty.
 */
#include "dos/keyboard_buffer.hxx"

#include "cpu/i8086.hxx"
#include "machine/memory_map.hxx"

namespace
{
constexpr uint16_t BufferEnd = BiosOffsetKbdBuffer + 32;

uint16_t Head() { return i8086::mword( BiosDataSegment, BiosOffsetKbdHead ); }
} // namespace

bool KeyboardBufferEmpty() { return Head() == i8086::mword( BiosDataSegment, BiosOffsetKbdTail ); }

uint16_t KeyboardBufferHeadKey() { return i8086::mword( BiosDataSegment, Head() ); }

void RemoveHeadKey()
{
    uint16_t head = (uint16_t) ( Head() + 2 );
    // Each key takes two bytes, so the head goes from 3Ch to 3Eh, the end, and wraps to 1Eh.
    if ( head >= BufferEnd )
        head = BiosOffsetKbdBuffer;
    i8086::setmword( BiosDataSegment, BiosOffsetKbdHead, head );
}

void ClearKeyboardBuffer() { i8086::setmword( BiosDataSegment, BiosOffsetKbdHead, i8086::mword( BiosDataSegment, BiosOffsetKbdTail ) ); }
