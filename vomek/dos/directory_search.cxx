#include "dos/directory_search.hxx"

#include "cpu/i8086.hxx"
#include "dos/dos_errors.hxx"
#include "dos/int21_services.hxx"
#include "dos/paths.hxx"
#include "host/moxtrace.hxx"

#include <cstring>
#include <vector>

namespace
{
// The search of g_hFindFirst: a snapshot of the folder's matching entries and the next one.
struct DirectorySearch
{
    bool active = false;
    std::vector<DosDirectoryEntry> entries;
    size_t next = 0;
};

DirectorySearch s_search;

// The find record at the disk transfer area.
namespace FindRecord
{
constexpr size_t SearchAttributes = 12;
constexpr size_t FileAttributes = 21;
constexpr size_t FileTime = 22;
constexpr size_t FileDate = 24;
constexpr size_t FileSize = 26;
constexpr size_t FileName = 30;
constexpr size_t Size = 43;
} // namespace FindRecord

constexpr uint8_t SpecialAttributes = DosAttributeDirectory | DosAttributeSystem | DosAttributeHidden;

uint8_t * FindRecordAddress()
{
    // Keep the whole record inside the emulated memory, whatever DTA the program set.
    uint8_t * dta = GetDiskTransferAddress();
    return dta + FindRecord::Size <= memory + MemorySize ? dta : memory + MemorySize - FindRecord::Size;
}

bool ProcessFoundFile( const DosDirectoryEntry & entry, uint8_t * record )
{
    uint8_t wanted = record[ FindRecord::SearchAttributes ];
    uint8_t attributes = entry.info.attributes;
    if ( ( attributes & SpecialAttributes ) && 0 == ( attributes & SpecialAttributes & wanted ) )
    {
        tracer.Trace( "  file '%s' attr %#x doesn't match the attribute filter %#x\n", entry.shortName.c_str(), attributes, wanted );
        return false;
    }
    record[ FindRecord::FileAttributes ] = attributes & 0x37;
    store16( record + FindRecord::FileTime, entry.info.dosTime );
    store16( record + FindRecord::FileDate, entry.info.dosDate );
    store16( record + FindRecord::FileSize, (uint16_t) entry.info.size );
    store16( record + FindRecord::FileSize + 2, (uint16_t) ( entry.info.size >> 16 ) );
    memset( record + FindRecord::FileName, 0, 13 );
    memcpy( record + FindRecord::FileName, entry.shortName.c_str(), std::min<size_t>( entry.shortName.size(), 12 ) );
    tracer.Trace( "  search found '%s', size %u, attributes %#x\n", entry.shortName.c_str(), entry.info.size, attributes );
    return true;
}

// Fills the record with the next match; clears it when the search runs out.
bool FindNextMatch( uint8_t * record )
{
    DosDirectoryEntry entry;
    while ( NextDirectoryEntry( entry ) )
        if ( ProcessFoundFile( entry, record ) )
            return true;
    memset( record, 0, FindRecord::Size );
    return false;
}
} // namespace

uint16_t StartDirectorySearch( const std::string & dosPattern )
{
    CloseFindFirst();
    std::vector<DosDirectoryEntry> entries;
    uint16_t error = g_dosFileSystem.Search( dosPattern, entries );
    if ( 0 != error )
        return error;
    s_search.active = true;
    s_search.entries = std::move( entries );
    s_search.next = 0;
    return 0;
}

bool NextDirectoryEntry( DosDirectoryEntry & entry )
{
    if ( !s_search.active || s_search.next >= s_search.entries.size() )
    {
        CloseFindFirst();
        return false;
    }
    entry = s_search.entries[ s_search.next++ ];
    return true;
}

bool DirectorySearchActive() { return s_search.active; }

void CloseFindFirst() { s_search = DirectorySearch {}; }

void DosFindFirst()
{
    cpu.set_carry( true );
    // The pattern is read first: it may lie in the DTA itself (the command tail at PSP:0080).
    std::string pattern = ReadDosString( cpu.get_ds(), cpu.get_dx() );
    uint8_t * record = FindRecordAddress();
    record[ FindRecord::SearchAttributes ] = cpu.get_cx() & 0x1e;
    tracer.Trace( "  Find First Asciiz for pattern '%s' host '%s' attributes %#x\n", pattern.c_str(),
                  g_dosFileSystem.Resolve( pattern ).hostPath.c_str(), cpu.get_cx() );
    uint16_t error = StartDirectorySearch( pattern );
    if ( 0 != error )
    {
        cpu.set_ax( error );
        tracer.Trace( "  WARNING: find first file failed, error %d\n", error );
        return;
    }
    if ( FindNextMatch( record ) )
    {
        cpu.set_ax( 0 );
        SetDosSuccess();
        return;
    }
    cpu.set_ax( (uint16_t) DosError::NoMoreFiles );
    tracer.Trace( "  WARNING: find first file found no matching files, error %d\n", cpu.get_ax() );
}

void DosFindNext()
{
    cpu.set_carry( true );
    if ( !DirectorySearchActive() )
    {
        cpu.set_ax( (uint16_t) DosError::NoMoreFiles );
        tracer.Trace( "  ERROR: search for next without a prior successful search for first\n" );
        return;
    }
    if ( FindNextMatch( FindRecordAddress() ) )
    {
        cpu.set_ax( 0 );
        SetDosSuccess();
        return;
    }
    cpu.set_ax( (uint16_t) DosError::NoMoreFiles );
    tracer.Trace( "  WARNING: find next file found no more, error %d\n", cpu.get_ax() );
}
