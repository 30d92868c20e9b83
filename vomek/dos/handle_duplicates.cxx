// Int 21h duplicate, force-duplicate and set handle count: edits of the running program's job
// file table. A duplicate names the same open file entry, so it shares the position.

#include "arena/memory_arena.hxx"
#include "cpu/i8086.hxx"
#include "dos/dos_errors.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21_services.hxx"
#include "dos/psp_fields.hxx"
#include "host/moxtrace.hxx"
#include "state/process_state.hxx"

#include <algorithm>

namespace
{
constexpr uint16_t HandleCountLimit = 255; // table bytes name entries 00h-FEh

void SetTable( uint16_t size, uint16_t segment, uint16_t offset )
{
    i8086::setmword( g_currentPSP, PspOffset::HandleArraySize, size );
    i8086::setmword( g_currentPSP, PspOffset::HandleArrayPointer, offset );
    i8086::setmword( g_currentPSP, (uint16_t) ( PspOffset::HandleArrayPointer + 2 ), segment );
}

// The table's own block, when an earlier 67h gave it one.
uint16_t AllocatedTableSegment()
{
    uint16_t offset = i8086::mword( g_currentPSP, PspOffset::HandleArrayPointer );
    uint16_t segment = i8086::mword( g_currentPSP, (uint16_t) ( PspOffset::HandleArrayPointer + 2 ) );
    if ( 0 != offset || segment == g_currentPSP )
        return 0;
    for ( const DosAllocation & block : g_allocEntries )
        if ( block.segment == segment && block.seg_process == g_currentPSP )
            return segment;
    return 0;
}
} // namespace

void DosDuplicateHandle()
{
    uint16_t source = cpu.get_bx();
    int handle = DuplicateHandle( source );
    if ( handle >= 0 )
    {
        cpu.set_ax( (uint16_t) handle );
        SetDosSuccess();
        tracer.Trace( "  successfully created duplicate handle of %04x as %04x\n", source, handle );
    }
    else if ( -2 == handle )
    {
        SetDosError( DosError::InvalidHandle );
        tracer.Trace( "  ERROR: attempt to duplicate non-existent handle %04x\n", source );
    }
    else
        SetDosError( DosError::TooManyOpenFiles );
}

void DosForceDuplicateHandle()
{
    uint16_t source = cpu.get_bx(), target = cpu.get_cx();
    tracer.Trace( "  if CX %02x is open, close it. Duplicate BX %02x and put new handle in CX\n", target, source );
    if ( ForceDuplicateHandle( source, target ) )
        SetDosSuccess();
    else
    {
        SetDosError( DosError::InvalidHandle );
        tracer.Trace( "  ERROR: can't make handle %04x stand for handle %04x\n", target, source );
    }
}

// Moves the running program's table to one of BX handles: its own 20 bytes in the PSP for up
// to 20, otherwise a block of memory it owns. The open handles keep their numbers.
void DosSetHandleCount()
{
    uint16_t wanted = std::min<uint16_t>( std::max<uint16_t>( cpu.get_bx(), PspFileHandleCount ), HandleCountLimit );
    uint16_t size = i8086::mword( g_currentPSP, PspOffset::HandleArraySize );
    for ( uint16_t h = wanted; h < size; h++ )
        if ( EntryOfHandle( h ) )
        {
            SetDosError( DosError::TooManyOpenFiles );
            return;
        }
    uint8_t bytes[ HandleCountLimit ];
    std::fill( bytes, bytes + HandleCountLimit, ClosedHandle );
    for ( uint16_t h = 0; h < std::min( size, wanted ); h++ )
        if ( const uint8_t * slot = JobFileTableByte( g_currentPSP, h ) )
            bytes[ h ] = *slot;
    uint16_t oldBlock = AllocatedTableSegment();
    uint16_t segment = g_currentPSP, offset = PspOffset::FileHandles;
    if ( wanted > PspFileHandleCount )
    {
        uint16_t largest = 0;
        segment = AllocateMemory( (uint16_t) ( ( wanted + 15 ) / 16 ), largest );
        offset = 0;
        if ( 0 == segment )
        {
            SetDosError( DosError::InsufficientMemory );
            return;
        }
    }
    SetTable( wanted, segment, offset );
    for ( uint16_t h = 0; h < wanted; h++ )
        if ( uint8_t * slot = JobFileTableByte( g_currentPSP, h ) )
            *slot = bytes[ h ];
    if ( oldBlock )
        FreeMemory( oldBlock );
    tracer.Trace( "  handle table of %u handles at %04x:%04x\n", wanted, segment, offset );
    SetDosSuccess();
}
