#include "bios/kbd_buffer.hxx"

#include "bios/bios_data.hxx"
#include "host/moxtrace.hxx"

namespace
{
// The program may store anything in head and tail. Values outside the ring (or an odd tail,
// which Add never produces) make the buffer read as empty, and the next Add starts it afresh,
// so no access ever leaves the ring.
bool InRing( uint16_t offset ) { return offset >= KbdBufferStart && offset < KbdBufferEnd; }
} // namespace

CKbdBuffer::CKbdBuffer()
    : pbiosdata( BiosByte( 0 ) ), phead( BiosByte( BiosOffsetKbdHead ) ), ptail( BiosByte( BiosOffsetKbdTail ) )
{}

// An out-of-ring head reads the first entry (the buffer counts as empty then anyway).
uint16_t CKbdBuffer::Head() const
{
    uint16_t head = load16( phead );
    return InRing( head ) ? head : KbdBufferStart;
}
uint16_t CKbdBuffer::Tail() const { return load16( ptail ); }

uint16_t CKbdBuffer::Next( uint16_t offset, uint16_t step )
{
    offset = (uint16_t) ( offset + step );
    return offset >= KbdBufferEnd ? (uint16_t) ( KbdBufferStart + ( offset - KbdBufferEnd ) ) : offset;
}

bool CKbdBuffer::IsEmpty() const
{
    uint16_t head = load16( phead ), tail = Tail();
    return head == tail || !InRing( head ) || !InRing( tail ) || ( tail & 1 );
}

bool CKbdBuffer::IsFull() const
{
    uint16_t head = Head(), tail = Tail();
    if ( IsEmpty() )
        return false;
    return head == tail + 2 || ( KbdBufferStart == head && KbdBufferEnd - 2 == tail );
}

bool CKbdBuffer::Add( uint8_t asciiChar, uint8_t scancode )
{
    if ( IsFull() )
        return false;
    if ( IsEmpty() && load16( phead ) != Tail() )
    {
        store16( phead, KbdBufferStart );
        store16( ptail, KbdBufferStart );
    }
    uint16_t tail = Tail();
    pbiosdata[ tail ] = asciiChar;
    pbiosdata[ tail + 1 ] = scancode;
    store16( ptail, Next( tail, 2 ) );
    tracer.Trace( "    added asciichar %02x scancode %02x, new head = %04x, tail: %04x\n", asciiChar, scancode, Head(), Tail() );
    return true;
}

uint8_t CKbdBuffer::CurAsciiChar() const { return pbiosdata[ Head() ]; }
uint8_t CKbdBuffer::CurScancode() const { return pbiosdata[ Next( Head(), 1 ) ]; }

uint8_t CKbdBuffer::Consume()
{
    uint16_t head = Head();
    uint8_t value = pbiosdata[ head ];
    store16( phead, Next( head, 1 ) );
    tracer.Trace( "    consumed char %02x, new head = %04x, tail %04x\n", value, Head(), Tail() );
    return value;
}

unsigned CKbdBuffer::FreeSpots() const
{
    if ( IsEmpty() )
        return 16;
    unsigned bytes = (unsigned) ( Tail() + ( KbdBufferEnd - KbdBufferStart ) - Head() ) % ( KbdBufferEnd - KbdBufferStart );
    return 16 - bytes / 2;
}

void CKbdBuffer::RemoveKey()
{
    Consume();
    Consume();
}
