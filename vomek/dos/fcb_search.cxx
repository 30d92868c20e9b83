// Int 21h FCB directory search: search first (11h) and search next (12h), with plain and
// extended FCBs. The matches come from the same DOS-looking file system as find first/next;
// each result is the drive and the directory entry (after an extended header for an extended
// search) written at the DTA.

#include "cpu/i8086.hxx"
#include "dos/directory_search.hxx"
#include "dos/dos_errors.hxx"
#include "dos/fcb.hxx"
#include "dos/fcb_matching.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21.hxx"
#include "dos/int21_services.hxx"
#include "dos/paths.hxx"
#include "host/dos_names.hxx"
#include "host/moxtrace.hxx"

#include <cstring>

namespace
{
constexpr uint8_t FcbFailure = 0xff;
// DOS keeps an FCB search's state in the FCB, so the search is found again by the FCB's
// address; the tag keeps it apart from a handle search whose DTA lies at the same address.
constexpr uint32_t FcbSearchKeyTag = 0x80000000u;
// The FCB of the latest search first: search next given a copy of that FCB (DOS would find the
// search in the copy's reserved bytes) goes on with it.
uint32_t s_latestFcbSearch = 0;

struct SearchRequest
{
    uint32_t key = 0;
    const DOSFCB * fcb = nullptr;
    bool extended = false;
    uint8_t attributes = 0;
};

bool ReadSearchRequest( SearchRequest & request )
{
    uint32_t start = i8086::flat_linear( cpu.get_ds(), cpu.get_dx() );
    if ( start >= MemorySize )
        return false;
    request.key = start | FcbSearchKeyTag;
    request.extended = ExtendedFcbFlag == memory[ start ];
    if ( request.extended && start + sizeof( DOSEXFCB ) > MemorySize )
        return false;
    request.attributes = request.extended ? memory[ start + offsetof( DOSEXFCB, attr ) ] : 0;
    request.fcb = request.extended ? &reinterpret_cast<const DOSEXFCB *>( memory + start )->fcb
                                   : FcbAt( cpu.get_ds(), cpu.get_dx() );
    return nullptr != request.fcb;
}

// What DOS writes at the DTA for a found entry: the drive number, then the 32-byte directory
// entry (COMMAND.COM's DIR reads size, date and time from there); an extended search puts the
// 7-byte extended header first.
namespace FoundEntry
{
constexpr size_t Drive = 0;
constexpr size_t Name = 1; // 8 + 3 characters
constexpr size_t Attributes = 12;
constexpr size_t Time = 23;
constexpr size_t Date = 25;
constexpr size_t FirstCluster = 27;
constexpr size_t FileSize = 29;
constexpr size_t Size = 33;
} // namespace FoundEntry

void StoreResult( const DosDirectoryEntry & entry, const SearchRequest & request )
{
    uint8_t result[ offsetof( DOSEXFCB, fcb ) + FoundEntry::Size ] = {};
    size_t header = 0;
    uint8_t attributes = entry.info.attributes & DosSearchAttributes;
    if ( request.extended )
    {
        result[ 0 ] = ExtendedFcbFlag;
        result[ offsetof( DOSEXFCB, attr ) ] = attributes;
        header = offsetof( DOSEXFCB, fcb );
    }
    uint8_t * found = result + header;
    found[ FoundEntry::Drive ] = (uint8_t) ( FcbDrive( *request.fcb ) + 1 ); // the drive searched, 1 = A:
    std::string fields = ToPatternFields( entry.shortName );
    memcpy( found + FoundEntry::Name, fields.data(), sizeof request.fcb->name + sizeof request.fcb->ext );
    found[ FoundEntry::Attributes ] = attributes;
    store16( found + FoundEntry::Time, entry.info.dosTime );
    store16( found + FoundEntry::Date, entry.info.dosDate );
    store16( found + FoundEntry::FirstCluster, 0 );
    store16( found + FoundEntry::FileSize, (uint16_t) entry.info.size );
    store16( found + FoundEntry::FileSize + 2, (uint16_t) ( entry.info.size >> 16 ) );

    // Clamped to the emulated memory, whatever DTA the program set.
    uint32_t dta = i8086::flat_linear( g_diskTransferSegment, g_diskTransferOffset );
    for ( size_t i = 0; i < header + FoundEntry::Size && dta + i < MemorySize; i++ )
        memory[ dta + i ] = result[ i ];
    tracer.Trace( "  search found '%s', size %u, attributes %#x\n", entry.shortName.c_str(), entry.info.size,
                  entry.info.attributes );
}

bool NextMatch( const SearchRequest & request )
{
    DosDirectoryEntry entry;
    while ( NextDirectoryEntry( request.key, entry ) )
        if ( ProcessFoundFileFCB( entry, request.attributes ) )
        {
            StoreResult( entry, request );
            return true;
        }
    return false;
}
} // namespace

void DosSearchFirstFCB()
{
    cpu.set_al( FcbFailure );
    SearchRequest request;
    std::string pattern;
    if ( !ReadSearchRequest( request ) || !FcbFileName( request.fcb->name, pattern ) )
    {
        tracer.Trace( "  ERROR: search first using FCB failed to parse the search string\n" );
        return;
    }
    tracer.Trace( "  searching for pattern '%s'\n", pattern.c_str() );
    FlushAllFiles();
    s_latestFcbSearch = request.key;
    uint16_t error = StartDirectorySearch( request.key, OnFcbDrive( *request.fcb, pattern ) );
    if ( 0 != error )
    {
        tracer.Trace( "  WARNING: search first using FCB failed, error %d\n", error );
        return;
    }
    if ( NextMatch( request ) )
    {
        cpu.set_al( 0 );
        return;
    }
    tracer.Trace( "  WARNING: search next using FCB (in search first function) found no more, error %d\n",
                  (int) DosError::NoMoreFiles );
}

void DosSearchNextFCB()
{
    cpu.set_al( FcbFailure );
    SearchRequest request;
    if ( !ReadSearchRequest( request ) )
        return;
    if ( !DirectorySearchActive( request.key ) )
        request.key = s_latestFcbSearch;
    if ( !DirectorySearchActive( request.key ) )
        return;
    if ( NextMatch( request ) )
    {
        cpu.set_al( 0 );
        return;
    }
    tracer.Trace( "  WARNING: search next using FCB found no more, error %d\n", (int) DosError::NoMoreFiles );
}
