#pragma once
// On-disk and in-memory records of DOS programs: the PSP and the MZ header.

#include <cstdint>

#pragma pack( push, 1 )
struct DOSPSP
{
    uint16_t int20Code;   // CD 20: a final RET through 0000h ends the program
    uint16_t topOfMemory; // paragraph just past the program's block
    uint8_t reserved;
    uint8_t dispatcherCPM;
    uint16_t comAvailable;
    uint16_t farJumpCPM;
    uint32_t int22TerminateAddress;
    uint32_t int23ControlBreak;
    uint32_t int24CriticalError;
    uint16_t segParent;
    uint8_t fileHandles[ 20 ];
    uint16_t segEnvironment;
    uint32_t ssspEntry;
    uint16_t handleArraySize;
    uint32_t handleArrayPointer;
    uint32_t previousPSP;
    uint16_t parentAX, parentBX, parentCX, parentDX, parentDI, parentSI, parentES, parentDS, parentBP;
    uint8_t reserved2[ 2 ];
    uint8_t dispatcher[ 3 ];
    uint8_t builtInClosed; // bit n: built-in handle n was closed by the program
    uint8_t reserved3[ 8 ];
    uint8_t firstFCB[ 16 ];
    uint8_t secondFCB[ 16 ];
    uint16_t parentSS;
    uint16_t parentSP;
    uint8_t countCommandTail;
    uint8_t commandTail[ 127 ];

    void Trace() const;
};

struct ExeHeader
{
    uint16_t signature;
    uint16_t bytes_in_last_block;
    uint16_t blocks_in_file;
    uint16_t num_relocs;
    uint16_t header_paragraphs;
    uint16_t min_extra_paragraphs;
    uint16_t max_extra_paragraphs;
    uint16_t relative_ss;
    uint16_t sp;
    uint16_t checksum;
    uint16_t ip;
    uint16_t relative_cs;
    uint16_t reloc_table_offset;
    uint16_t overlay_number;
};

struct ExeRelocation
{
    uint16_t offset;
    uint16_t segment;
};
#pragma pack( pop )

static_assert( sizeof( DOSPSP ) == 256 );
static_assert( sizeof( ExeHeader ) == 28 );
static_assert( sizeof( ExeRelocation ) == 4 );

// Offsets of PSP fields that other parts address directly.
constexpr uint16_t PSPOffsetCommandTail = 0x80; // also the default disk transfer address

// A .COM image and its PSP share one 64 KB segment, less room for the stack's first word.
constexpr uint32_t MaxComFileBytes = 0xff00;
