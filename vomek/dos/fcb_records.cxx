// Int 21h FCB record transfer between an open FCB file and the disk transfer area: sequential
// (14h, 15h), random (21h, 22h), set random record (24h) and random block transfer (27h, 28h).
// Record numbers and sizes come from the program: every transfer is clamped to the emulated
// memory, and one that would reach beyond a 32-bit file offset or has a record size of 0 is
// refused with AL = 1.

#include "cpu/i8086.hxx"
#include "dos/console_output.hxx"
#include "dos/fcb.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21.hxx"
#include "dos/int21_services.hxx"
#include "dos/paths.hxx"
#include "host/host_files.hxx"
#include "host/moxtrace.hxx"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{
enum class RecordResult : uint8_t
{
    Complete = 0,
    EndOfFileOrError = 1,
    Partial = 3, // the end of the file came within the record; the rest is padding
};

constexpr uint64_t LargestFileOffset = 0xffffffffull;
constexpr uint8_t BlockReadPadding = 0x1a;

void SetResult( RecordResult result ) { cpu.set_al( (uint8_t) result ); }

// The DTA and how many of `wanted` bytes there lie inside the emulated memory.
uint8_t * DiskTransferArea( uint64_t wanted, size_t & usable )
{
    uint32_t start = i8086::flat_linear( g_diskTransferSegment, g_diskTransferOffset );
    usable = (size_t) std::min<uint64_t>( wanted, MemorySize - std::min<uint32_t>( start, MemorySize ) );
    tracer.Trace( "  using disk transfer address %04x:%04x\n", g_diskTransferSegment, g_diskTransferOffset );
    return memory + std::min<uint32_t>( start, MemorySize );
}

// The steps every record function begins with: the FCB, its name and its open file or device.
// Null (traced with the function's `operation` name) when any is missing.
FileEntry * OpenFileOfFcb( const DOSFCB * fcb, const char * operation )
{
    std::string name;
    if ( !fcb || !FcbFileName( fcb->name, name ) )
    {
        tracer.Trace( "  ERROR %s using FCB can't parse filename\n", operation );
        return nullptr;
    }
    FileEntry * entry = FindFileEntryFromFileFCB( name );
    if ( !entry )
    {
        tracer.Trace( "  NOTICE: could not find fcb file entry for path %s\n", name.c_str() );
        tracer.Trace( "  ERROR %s using FCB doesn't have an open file\n", operation );
        return nullptr;
    }
    if ( 0 == fcb->recSize )
    {
        tracer.Trace( "  ERROR %s using FCB with a record size of 0\n", operation );
        return nullptr;
    }
    return entry;
}

// The stream of an open FCB file; null, traced, for CON, whose records go to the console only:
// it gives an FCB nothing to read.
FILE * ReadableStream( const FileEntry * entry )
{
    if ( entry && !entry->fp )
        tracer.Trace( "  ERROR: the console gives no records to an FCB read\n" );
    return entry ? entry->fp.get() : nullptr;
}

// Records written to CON through an FCB appear on the console.
void WriteRecordsToConsole( const uint8_t * data, size_t length )
{
    while ( length > 0 )
    {
        uint16_t piece = (uint16_t) std::min<size_t>( length, 0xffff );
        WriteConsoleBytes( data, piece );
        data += piece;
        length -= piece;
    }
}

// Seeks to `offset` for a transfer of `length` bytes that must end within a 32-bit offset.
bool SeekForTransfer( FILE * fp, uint64_t offset, uint64_t length, const char * operation )
{
    int error = EOVERFLOW;
    if ( offset + length <= LargestFileOffset + 1 )
    {
        if ( 0 == HostSeek( fp, (int64_t) offset, SEEK_SET ) )
            return true;
        error = errno;
    }
    tracer.Trace( "  ERROR %s using FCB failed to seek, error %d = %s\n", operation, error, strerror( error ) );
    return false;
}

// Reads one record at `offset` into the DTA, zero-padded; AL as the record functions report.
bool ReadRecord( DOSFCB * fcb, uint64_t offset, const char * operation )
{
    SetResult( RecordResult::EndOfFileOrError );
    FILE * fp = ReadableStream( OpenFileOfFcb( fcb, operation ) );
    if ( !fp || !SeekForTransfer( fp, offset, fcb->recSize, operation ) )
        return false;
    size_t usable = 0;
    uint8_t * dta = DiskTransferArea( fcb->recSize, usable );
    memset( dta, 0, usable );
    size_t got = fread( dta, 1, usable, fp );
    if ( 0 == got )
    {
        tracer.Trace( "  read failed with error %d = %s\n", errno, strerror( errno ) );
        return false;
    }
    tracer.Trace( "  read succeded: %u bytes. recsize %u bytes\n", (unsigned) got, fcb->recSize );
    SetResult( got == fcb->recSize ? RecordResult::Complete : RecordResult::Partial );
    return true;
}

// Writes one record from the DTA at `offset`.
bool WriteRecord( DOSFCB * fcb, uint64_t offset, const char * operation )
{
    SetResult( RecordResult::EndOfFileOrError );
    FileEntry * entry = OpenFileOfFcb( fcb, operation );
    if ( entry && !entry->fp )
    {
        size_t usable = 0;
        const uint8_t * dta = DiskTransferArea( fcb->recSize, usable );
        WriteRecordsToConsole( dta, usable );
        SetResult( RecordResult::Complete );
        return true;
    }
    FILE * fp = entry ? entry->fp.get() : nullptr;
    if ( !fp || !SeekForTransfer( fp, offset, fcb->recSize, operation ) )
        return false;
    size_t usable = 0;
    const uint8_t * dta = DiskTransferArea( fcb->recSize, usable );
    size_t written = fwrite( dta, 1, usable, fp );
    if ( 0 == written )
    {
        tracer.Trace( "  write failed with error %d = %s\n", errno, strerror( errno ) );
        return false;
    }
    tracer.Trace( "  write succeded: %u bytes. recsize %u bytes\n", (unsigned) written, fcb->recSize );
    SetResult( RecordResult::Complete );
    return true;
}

DOSFCB * CallersFcb() { return FcbAt( cpu.get_ds(), cpu.get_dx() ); }

uint64_t StreamSize( FILE * fp )
{
    HostSeek( fp, 0, SEEK_END );
    int64_t size = HostTell( fp );
    return size < 0 ? 0 : (uint64_t) size;
}

uint16_t RecordsIn( uint64_t bytes, uint16_t recSize ) { return (uint16_t) ( ( bytes + recSize - 1 ) / recSize ); }

// After a block transfer of `records`, the random record moves on and the sequential position
// follows it.
void AdvanceRandom( DOSFCB * fcb, uint16_t records )
{
    fcb->SetRandomRecordNumber( fcb->RandomRecordNumber() + records );
    fcb->SetSequentialFromRandom();
}
} // namespace

void DosSequentialReadFCB()
{
    DOSFCB * fcb = CallersFcb();
    if ( ReadRecord( fcb, fcb ? fcb->SequentialOffset() : 0, "sequential read" ) )
        fcb->AdvanceSequential();
}

void DosSequentialWriteFCB()
{
    DOSFCB * fcb = CallersFcb();
    if ( WriteRecord( fcb, fcb ? fcb->SequentialOffset() : 0, "sequential write" ) )
        fcb->AdvanceSequential();
}

void DosRandomReadFCB()
{
    DOSFCB * fcb = CallersFcb();
    if ( fcb )
        fcb->SetSequentialFromRandom();
    ReadRecord( fcb, fcb ? fcb->RandomOffset() : 0, "random read" );
}

void DosRandomWriteFCB()
{
    DOSFCB * fcb = CallersFcb();
    if ( fcb )
        fcb->SetSequentialFromRandom();
    WriteRecord( fcb, fcb ? fcb->RandomOffset() : 0, "random write" );
}

void DosSetRandomRecordFCB()
{
    DOSFCB * fcb = CallersFcb();
    if ( !fcb )
        return;
    if ( 0 != fcb->recSize )
        fcb->SetRandomFromSequential();
    tracer.Trace( "  updated FCB:\n" );
    fcb->Trace();
}

void DosRandomBlockReadFCB()
{
    const char * operation = "random block read";
    uint16_t wanted = cpu.get_cx();
    cpu.set_cx( 0 );
    SetResult( RecordResult::EndOfFileOrError );
    DOSFCB * fcb = CallersFcb();
    FILE * fp = ReadableStream( OpenFileOfFcb( fcb, operation ) );
    if ( !fp )
        return;
    FlushAllFiles();
    uint64_t hostSize = StreamSize( fp );
    fcb->fileSize = (uint32_t) std::min( hostSize, LargestFileOffset );
    uint64_t offset = fcb->RandomOffset();
    if ( offset >= fcb->fileSize )
    {
        tracer.Trace( "  ERROR: random read >= end of file offset %llu, filesize %u\n", (unsigned long long) offset, fcb->fileSize );
        return;
    }
    uint64_t bytesToRead = (uint64_t) wanted * fcb->recSize;
    if ( !SeekForTransfer( fp, offset, 0, operation ) )
        return;
    size_t usable = 0;
    uint8_t * dta = DiskTransferArea( bytesToRead, usable );
    memset( dta, BlockReadPadding, usable );
    size_t bytesRead = fread( dta, 1, (size_t) std::min<uint64_t>( usable, fcb->fileSize - offset ), fp );
    if ( 0 == bytesRead )
    {
        tracer.Trace( "  ERROR random block read using FCB failed to read, error %d = %s\n", errno, strerror( errno ) );
        return;
    }
    uint16_t recordsRead = RecordsIn( bytesRead, fcb->recSize );
    cpu.set_cx( recordsRead );
    SetResult( bytesRead == bytesToRead ? RecordResult::Complete : RecordResult::Partial );
    AdvanceRandom( fcb, recordsRead );
    tracer.Trace( "  bytesRead: %zu, bytesToRead %llu, recordsRead %u\n", bytesRead, (unsigned long long) bytesToRead, recordsRead );
}

void DosRandomBlockWriteFCB()
{
    const char * operation = "random block write";
    uint16_t records = cpu.get_cx();
    cpu.set_cx( 0 );
    SetResult( RecordResult::EndOfFileOrError );
    if ( 0 == records )
    {
        tracer.Trace( "  attempt to write 0 records is ignored\n" );
        SetResult( RecordResult::Complete );
        return;
    }
    DOSFCB * fcb = CallersFcb();
    FileEntry * entry = OpenFileOfFcb( fcb, operation );
    uint64_t bytesToWrite = fcb ? (uint64_t) records * fcb->recSize : 0;
    FILE * fp = entry ? entry->fp.get() : nullptr;
    if ( entry && !fp )
    {
        size_t usable = 0;
        const uint8_t * dta = DiskTransferArea( bytesToWrite, usable );
        WriteRecordsToConsole( dta, usable );
        cpu.set_cx( records );
        SetResult( RecordResult::Complete );
        AdvanceRandom( fcb, records );
        return;
    }
    if ( !fp || !SeekForTransfer( fp, fcb->RandomOffset(), bytesToWrite, operation ) )
        return;
    size_t usable = 0;
    const uint8_t * dta = DiskTransferArea( bytesToWrite, usable );
    size_t written = fwrite( dta, 1, usable, fp );
    if ( written != bytesToWrite )
    {
        // Whole records that made it count; the DOS program sees a full disk.
        uint16_t whole = (uint16_t) ( written / fcb->recSize );
        tracer.Trace( "  write failed with error %d = %s\n", errno, strerror( errno ) );
        cpu.set_cx( whole );
        AdvanceRandom( fcb, whole );
        return;
    }
    tracer.Trace( "  write succeded: %u bytes\n", (unsigned) written );
    cpu.set_cx( records );
    SetResult( RecordResult::Complete );
    AdvanceRandom( fcb, records );
}
