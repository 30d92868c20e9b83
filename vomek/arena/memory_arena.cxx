#include "arena/memory_arena.hxx"

#include "cpu/i8086.hxx"
#include "cpu/memory_map.hxx"
#include "host/moxtrace.hxx"
#include "host/name_match.hxx"
#include "state/process_state.hxx"

#include <algorithm>
#include <cstring>

std::vector<DosAllocation> g_allocEntries;
char g_lastLoadedApp[ HostPathLimit ] = "";

namespace
{
constexpr uint8_t FillAllocated = 'a';
constexpr uint8_t FillFreed = 'f';
constexpr uint16_t OwnerBeforeAnyProgram = 0x0008;

DOSMemoryControlBlock * MCBOf( uint16_t segment )
{
    return reinterpret_cast<DOSMemoryControlBlock *>( i8086::flat_address( (uint16_t) ( segment - 1 ), 0 ) );
}

// Every block lies below g_segHardware (at most B800h), so these stay inside `memory`.
void FillParagraphs( uint16_t segment, uint32_t paragraphs, uint8_t pattern )
{
    memset( i8086::flat_address( segment, 0 ), pattern, paragraphs * 16 );
}

// Paragraphs kept free next to a new block, for programs known to write past their blocks.
uint16_t SpaceBetweenBlocks()
{
    uint16_t space = 0;
    if ( EndsWithIgnoringCase( g_acApp, "LINK.EXE" ) || EndsWithIgnoringCase( g_lastLoadedApp, "LINK.EXE" ) )
        space = 0x40;
    if ( EndsWithIgnoringCase( g_acApp, "DEBUG.COM" ) || EndsWithIgnoringCase( g_lastLoadedApp, "DEBUG.COM" ) )
        space = 0x60;
    if ( EndsWithIgnoringCase( g_acApp, "ILINK.EXE" ) )
        space = 0;
    return space;
}

struct Placement
{
    bool found = false;
    uint16_t mcbSegment = 0;
    size_t insertAt = 0;
};

// First fit above the lowest block; `paragraphs` includes the MCB. largestGap grows with every
// gap seen.
Placement FindPlacement( uint32_t paragraphs, uint32_t spaceBetween, uint32_t & largestGap )
{
    for ( size_t i = 0; i < g_allocEntries.size(); i++ )
    {
        const DosAllocation & entry = g_allocEntries[ i ];
        uint32_t after = (uint32_t) entry.segment + entry.para_length - 1;
        if ( i + 1 < g_allocEntries.size() )
        {
            uint32_t freePara = (uint32_t) g_allocEntries[ i + 1 ].segment - ( (uint32_t) entry.segment + entry.para_length );
            largestGap = std::max( largestGap, freePara );
            if ( freePara >= paragraphs + spaceBetween )
            {
                tracer.Trace( "  using gap from previously freed memory: %02x\n", after );
                return { true, (uint16_t) after, i + 1 };
            }
        }
        else if ( after + spaceBetween + paragraphs <= g_segHardware )
        {
            tracer.Trace( "  using gap after allocated memory: %02x\n", after );
            return { true, (uint16_t) ( after + spaceBetween ), i + 1 };
        }
    }
    return {};
}

uint16_t FailWithLargestBlock( uint32_t paragraphs, uint32_t spaceBetween, uint32_t largestGap, uint16_t & largest_block )
{
    const DosAllocation & last = g_allocEntries.back();
    uint32_t firstFreeSeg = (uint32_t) last.segment + last.para_length - 1;
    if ( firstFreeSeg > g_segHardware )
        i8086_hard_exit( "the DOS memory arena reaches past the end of DOS memory\n" );
    uint32_t endFree = g_segHardware - firstFreeSeg;
    if ( spaceBetween < endFree )
        endFree -= spaceBetween;
    uint32_t largest = std::max( endFree, largestGap );
    largest_block = (uint16_t) ( largest > 0 ? largest - 1 : 0 ); // the MCB paragraph taken off
    tracer.Trace( "  ERROR: unable to allocate %02x paragraphs. returning that %02x paragraphs are free\n", paragraphs,
                  largest_block );
    return 0;
}
} // namespace

void trace_all_allocations()
{
    tracer.Trace( "  all allocations, count %d:\n", (int) g_allocEntries.size() );
    for ( size_t i = 0; i < g_allocEntries.size(); i++ )
    {
        const DosAllocation & e = g_allocEntries[ i ];
        const DOSMemoryControlBlock * mcb = MCBOf( e.segment );
        tracer.Trace( "      alloc entry %d, process %04x, uses segment %04x, para len %04x, (MCB %04x - %04x)  header %c, psp "
                      "%04x, paras %04x\n",
                      (int) i, e.seg_process, e.segment, e.para_length, (uint16_t) ( e.segment - 1 ),
                      (uint16_t) ( e.segment + e.para_length - 2 ), mcb->header, mcb->psp, mcb->paras );
    }
}

void reset_mcb_tags()
{
    for ( size_t i = 0; i < g_allocEntries.size(); i++ )
    {
        const DosAllocation & e = g_allocEntries[ i ];
        DOSMemoryControlBlock * mcb = MCBOf( e.segment );
        bool highest = i + 1 == g_allocEntries.size();
        mcb->header = highest ? 'Z' : 'M';
        mcb->paras = highest ? (uint16_t) ( e.para_length - 1 ) : (uint16_t) ( g_allocEntries[ i + 1 ].segment - e.segment - 1 );
    }
}

int FindAllocationEntry( uint16_t segment )
{
    for ( size_t i = 0; i < g_allocEntries.size(); i++ )
        if ( g_allocEntries[ i ].segment == segment )
            return (int) i;
    tracer.Trace( "  ERROR: could not find alloc entry for segment %04x\n", segment );
    trace_all_allocations();
    return -1;
}

int FindAllocationEntryByProcess( uint16_t psp )
{
    for ( size_t i = 0; i < g_allocEntries.size(); i++ )
        if ( g_allocEntries[ i ].seg_process == psp )
            return (int) i;
    return -1;
}

uint16_t AllocateMemory( uint16_t request_paragraphs, uint16_t & largest_block )
{
    uint32_t paragraphs = 0 == request_paragraphs ? 1 : request_paragraphs;
    if ( 0xffff != paragraphs )
        paragraphs++; // the MCB
    tracer.Trace( "  request to allocate %04x paragraphs (including MCB)\n", paragraphs );
    trace_all_allocations();

    Placement place;
    if ( g_allocEntries.empty() )
    {
        uint16_t baseSeg = g_PackedFileCorruptWorkaround ? 0x1000 : AppSegment;
        if ( baseSeg + paragraphs > g_segHardware )
        {
            largest_block = (uint16_t) ( g_segHardware - baseSeg - 1 );
            tracer.Trace( "allocating first bock, and reporting %04x paragraphs available\n", largest_block );
            return 0;
        }
        tracer.Trace( "    allocating first block at segment %04x\n", baseSeg );
        i8086::setmword( SegmentListOfLists, OffsetFirstMCBSegment, baseSeg );
        tracer.Trace( "  wrote segment of first allocation %04x to list of lists - 2 at %04x:%04x\n", baseSeg, SegmentListOfLists,
                      OffsetFirstMCBSegment );
        place = { true, baseSeg, 0 };
    }
    else
    {
        uint32_t spaceBetween = SpaceBetweenBlocks();
        uint32_t largestGap = 0;
        place = FindPlacement( paragraphs, spaceBetween, largestGap );
        if ( !place.found && 0 != spaceBetween )
            place = FindPlacement( paragraphs, 0, largestGap );
        if ( !place.found )
            return FailWithLargestBlock( paragraphs, spaceBetween, largestGap, largest_block );
    }

    uint16_t segment = (uint16_t) ( place.mcbSegment + 1 );
    if ( g_fillDOSMemoryBlocks )
        FillParagraphs( segment, paragraphs - 1, FillAllocated );
    g_allocEntries.insert( g_allocEntries.begin() + (ptrdiff_t) place.insertAt, { segment, (uint16_t) paragraphs, g_currentPSP } );
    largest_block = (uint16_t) ( g_segHardware - segment );

    DOSMemoryControlBlock * mcb = MCBOf( segment );
    mcb->header = 'M';
    mcb->psp = 0 == g_currentPSP ? OwnerBeforeAnyProgram : g_currentPSP;
    mcb->paras = (uint16_t) ( paragraphs - 1 );
    memset( mcb->appname, 0, sizeof mcb->appname );
    reset_mcb_tags();
    trace_all_allocations();
    return segment;
}

bool FreeMemory( uint16_t segment )
{
    int index = FindAllocationEntry( segment );
    if ( -1 == index )
    {
        tracer.Trace( "  ERROR: memory corruption possible; can't find freed segment %04x\n", segment );
        return false;
    }
    const DosAllocation & entry = g_allocEntries[ (size_t) index ];
    tracer.Trace( "  found allocation entry segment %04x para len %04x\n", entry.segment, entry.para_length );
    tracer.Trace( "  freeing memory with segment %04x entry %d\n", segment, index );
    if ( g_fillDOSMemoryBlocks )
        FillParagraphs( segment, entry.para_length - 1u, FillFreed );
    g_allocEntries.erase( g_allocEntries.begin() + index );
    reset_mcb_tags();
    return true;
}

ResizeResult ResizeMemory( uint16_t segment, uint16_t new_paragraphs, uint16_t & max_paragraphs )
{
    int index = FindAllocationEntry( segment );
    if ( -1 == index )
    {
        tracer.Trace( "  ERROR: attempt to modify an allocation that doesn't exist\n" );
        return ResizeResult::NotFound;
    }
    DosAllocation & entry = g_allocEntries[ (size_t) index ];
    bool highest = (size_t) index + 1 == g_allocEntries.size();
    uint16_t maximum = highest ? (uint16_t) ( g_segHardware - segment )
                               : (uint16_t) ( g_allocEntries[ (size_t) index + 1 ].segment - segment - 1 );
    tracer.Trace( "  maximum reallocation paragraphs: %04x, requested size %04x\n", maximum, new_paragraphs );

    // Mix Power C shrinks its block below its own stack and then keeps using the stack.
    if ( EndsWithIgnoringCase( g_acApp, "pc.exe" ) && new_paragraphs <= 0x3fff )
    {
        new_paragraphs = 0x4000;
        tracer.Trace( "  not going to let Mix Power C v1.0.0 and v2.2.0 free its own stack\n" );
    }

    if ( maximum < new_paragraphs )
    {
        max_paragraphs = maximum;
        tracer.Trace( "  insufficient RAM for allocation request of %04x, telling caller %04x is available\n", new_paragraphs,
                      maximum );
        return ResizeResult::TooLarge;
    }

    uint16_t old_paragraphs = (uint16_t) ( entry.para_length - 1 );
    tracer.Trace( "  allocation length changed from %04x to %04x\n", old_paragraphs, new_paragraphs );
    if ( g_fillDOSMemoryBlocks && new_paragraphs > old_paragraphs )
        FillParagraphs( (uint16_t) ( segment + old_paragraphs ), new_paragraphs - old_paragraphs, 'e' );
    else if ( g_fillDOSMemoryBlocks && new_paragraphs < old_paragraphs )
    {
        uint16_t start = (uint16_t) ( segment + new_paragraphs );
        uint32_t bytes = ( old_paragraphs - new_paragraphs ) * 16u;
        tracer.Trace( "setting mem to g/0x67 starting at para %04x, len %u = %05x\n", start, bytes, bytes );
        FillParagraphs( start, old_paragraphs - new_paragraphs, 'g' );
    }
    entry.para_length = (uint16_t) ( new_paragraphs + 1 );
    reset_mcb_tags();
    trace_all_allocations();
    return ResizeResult::Resized;
}
