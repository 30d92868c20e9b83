#pragma once
// File control blocks: the CP/M-style file records of DOS 1 programs, as they lie in the
// program's memory, with the record arithmetic the FCB functions share.

#include <cstdint>
#include <string>

#pragma pack( push, 1 )
struct DOSFCB
{
    uint8_t drive;     // 0 = current drive, 1 = A:, ...
    uint8_t name[ 8 ]; // upper case, padded with spaces
    uint8_t ext[ 3 ];
    uint16_t curBlock; // 128 records per block
    uint16_t recSize;  // bytes per record; open and create set 128
    uint32_t fileSize;
    uint16_t date; // DOS date and time of the last write
    uint16_t time;
    uint8_t reserved[ 8 ];
    uint8_t curRecord;      // record within the current block
    uint8_t recNumber[ 4 ]; // random record: all 4 bytes below a record size of 64, else 3

    // Offsets are 64 bits wide so that a record number and size from the program whose product
    // does not fit a DOS file offset can be refused instead of wrapping around.
    uint32_t BlockSize() const;
    uint64_t SequentialOffset() const;
    uint32_t RandomRecordNumber() const;
    void SetRandomRecordNumber( uint32_t n );
    uint64_t RandomOffset() const;
    void SetSequentialFromRandom();
    void SetRandomFromSequential();
    // Moves on to the next record after a sequential transfer.
    void AdvanceSequential();

    void TraceFirst16() const;
    void TraceFirst24() const;
    void Trace() const;
};

struct DOSEXFCB
{
    uint8_t extendedFlag; // FFh marks an extended FCB
    uint8_t reserved[ 5 ];
    uint8_t attr; // search attributes
    DOSFCB fcb;
};
#pragma pack( pop )

static_assert( sizeof( DOSFCB ) == 37 );
static_assert( sizeof( DOSEXFCB ) == 44 );

constexpr uint8_t ExtendedFcbFlag = 0xff;
constexpr uint32_t RecordsPerBlock = 128;
constexpr uint16_t DefaultRecordSize = 128;

// The FCB at segment:offset, or null (traced) when it does not lie wholly inside the emulated
// memory; every FCB function refuses such an FCB.
DOSFCB * FcbAt( uint16_t segment, uint16_t offset );

// NAME.EXT from the 11 name and extension bytes at `nameFields` (wildcards kept); false for a
// name that is empty, begins with "." or holds a path or drive separator, so that an FCB names
// a file of its drive's current directory only.
bool FcbFileName( const uint8_t * nameFields, std::string & name );
// The drive an FCB names (0 = A:): its drive byte, or the current drive for 0.
uint8_t FcbDrive( const DOSFCB & fcb );
// `name` with the FCB's drive in front ("D:NAME.EXT"), the DOS path it stands for.
std::string OnFcbDrive( const DOSFCB & fcb, const std::string & name );
