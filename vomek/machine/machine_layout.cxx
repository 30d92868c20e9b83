#include "machine/machine_layout.hxx"

#include "cpu/i8086.hxx"
#include "cpu/memory_map.hxx"
#include "routines/builtin_routines.hxx"

#include <cstring>

namespace
{
void SetByte( uint16_t segment, uint16_t offset, uint8_t value ) { *i8086::flat_address( segment, offset ) = value; }
void SetWord( uint16_t segment, uint16_t offset, uint16_t value ) { store16( i8086::flat_address( segment, offset ), value ); }

void InitializeBiosDataArea()
{
    struct WordField
    {
        uint16_t offset, value;
    };
    static const WordField words[] = {
        { BiosOffsetEquipment, 0x0021 },    { BiosOffsetMemorySizeKB, 640 }, { BiosOffsetKbdHead, 0x001e },
        { BiosOffsetKbdTail, 0x001e },      { BiosOffsetScreenColumns, 80 }, { BiosOffsetVideoPageSize, 0x1000 },
        { BiosOffsetCrtPort, 0x03d4 },      { BiosOffsetResetFlag, 0x1234 }, { BiosOffsetKbdBufferStart, 0x001e },
        { BiosOffsetKbdBufferEnd, 0x003e },
    };
    struct ByteField
    {
        uint16_t offset;
        uint8_t value;
    };
    static const ByteField bytes[] = {
        { BiosOffsetVideoMode, 3 },           { BiosOffsetCursorEndLine, 0x07 },      { BiosOffsetCursorStartLine, 0x06 },
        { BiosOffsetActivePage, 0 },          { BiosOffsetModeSelect, 0x29 },         { BiosOffsetPalette, 0x30 },
        { BiosOffsetScreenRowsMinusOne, 24 }, { BiosOffsetVideoOptions, 0x60 },       { BiosOffsetVideoSwitches, 0x09 },
        { BiosOffsetVideoDisplayData, 0x51 }, { BiosOffsetDisplayCombination, 0x08 }, { BiosOffsetPendingScanCode, 0 },
    };
    for ( const WordField & f : words )
        SetWord( BiosDataSegment, f.offset, f.value );
    for ( const ByteField & f : bytes )
        SetByte( BiosDataSegment, f.offset, f.value );
}

void InitializeListOfLists()
{
    SetByte( SegmentListOfLists, 0x000f, 0 );
    SetWord( SegmentListOfLists, OffsetListOfLists + 4, OffsetDeviceControlBlock ); // far pointer 0050:00E0
    SetWord( SegmentListOfLists, OffsetListOfLists + 6, SegmentListOfLists );
    SetWord( SegmentListOfLists, OffsetDeviceControlBlock, 0xffff ); // end of the chain
}

// The reset vector, the BIOS date and the model byte (FFh: an original PC) at the top of the ROM.
void InitializeRomSignature()
{
    static const uint8_t top[ 16 ] = { 0xea, 0xc0, 0x12, 0x00, 0xf0, '0', '8', '/', '1', '2', '/', '8', '1', 0, 0xff, 0x55 };
    memcpy( i8086::flat_address( BiosRomSegment, 0xfff0 ), top, sizeof top );
}

// Vectors 00h-3Fh each get a stub: the host trap and its number, then RETF 2 so the flags the
// service set reach the program. The timer stub only chains to the user tick vector.
void InitializeInterruptStubs()
{
    uint16_t offset = 0;
    for ( unsigned n = 0; n < StubVectorCount; n++ )
    {
        uint8_t * stub = i8086::flat_address( InterruptRoutineSegment, offset );
        SetWord( 0, (uint16_t) ( n * 4 ), offset );
        SetWord( 0, (uint16_t) ( n * 4 + 2 ), InterruptRoutineSegment );
        if ( 0x08 == n )
        {
            static const uint8_t timer[] = { 0xcd, 0x1c, 0xcf, 0xcf }; // INT 1Ch, IRET
            memcpy( stub, timer, sizeof timer );
            offset += sizeof timer;
        }
        else if ( 0x1c == n )
        {
            stub[ 0 ] = 0xcf; // IRET
            offset += 1;
        }
        else
        {
            const uint8_t trap[] = { 0xcd, i8086_interrupt_syscall, (uint8_t) n, 0xca, 0x02, 0x00 };
            memcpy( stub, trap, sizeof trap );
            offset += sizeof trap;
        }
    }
}
} // namespace

void InitializeMachineLayout()
{
    InitializeBiosDataArea();
    InitializeListOfLists();
    InitializeRomSignature();
    InstallBuiltinRoutines();
    InitializeInterruptStubs();
}
