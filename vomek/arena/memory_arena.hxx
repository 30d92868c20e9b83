#pragma once
// The DOS memory arena: paragraph blocks of the emulated memory between the first block's MCB
// and g_segHardware. The host table g_allocEntries is the truth; the MCB chain in emulated
// memory is a picture of it, rewritten after every change, so programs that walk the chain
// find it consistent. Free memory has no MCB of its own: a gap belongs to the block below it.

#include "state/process_state.hxx"

#include <cstdint>
#include <vector>

struct DosAllocation
{
    uint16_t segment;     // first usable paragraph; the MCB is the paragraph before it
    uint16_t para_length; // paragraphs including the MCB
    uint16_t seg_process; // owner: g_currentPSP when allocated
};

#pragma pack( push, 1 )
struct DOSMemoryControlBlock
{
    uint8_t header; // 'M', or 'Z' for the highest block
    uint16_t psp;   // owner (0008h before any program exists)
    uint16_t paras; // size without the MCB, up to the next block's MCB
    uint8_t reserved[ 3 ];
    uint8_t appname[ 8 ];
};
#pragma pack( pop )
static_assert( sizeof( DOSMemoryControlBlock ) == 16 );

// Host path of the program most recently started by int 21h 4Bh ("" before the first exec):
// exec sets it, the spacing rules for some programs read it.
extern char g_lastLoadedApp[ HostPathLimit ];

// Ascending by segment; blocks never overlap.
extern std::vector<DosAllocation> g_allocEntries;

// Returns the segment of a new block of request_paragraphs usable paragraphs owned by
// g_currentPSP, or 0 with the largest request that would have succeeded in largest_block.
// A request of FFFFh always fails, so it only reports the largest block.
uint16_t AllocateMemory( uint16_t request_paragraphs, uint16_t & largest_block );

// Frees the block starting at segment; false (and nothing changed) when there is none.
bool FreeMemory( uint16_t segment );

enum class ResizeResult
{
    Resized,
    TooLarge, // max_paragraphs holds the most the block can have
    NotFound,
};

// Grows or shrinks a block in place to new_paragraphs usable paragraphs.
ResizeResult ResizeMemory( uint16_t segment, uint16_t new_paragraphs, uint16_t & max_paragraphs );

// Rewrites the header and size of every MCB from the table.
void reset_mcb_tags();

// Index of the entry with this segment, or -1 (traced as an error).
int FindAllocationEntry( uint16_t segment );
// Index of the first entry, in segment order, owned by psp, or -1.
int FindAllocationEntryByProcess( uint16_t psp );

void trace_all_allocations();
