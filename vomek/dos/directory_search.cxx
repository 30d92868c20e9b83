#include "dos/directory_search.hxx"

#include "cpu/i8086.hxx"
#include "dos/dos_errors.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21_services.hxx"
#include "dos/paths.hxx"
#include "host/moxtrace.hxx"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// One search: a snapshot of the folder's matching entries and the next one to hand out.
struct DirectorySearch
{
    uint32_t dta = 0;
    std::vector<DosDirectoryEntry> entries;
    size_t next = 0;
};

// Oldest first; a program that never finishes its searches loses the oldest ones.
constexpr size_t MaxSearches = 32;
std::vector<DirectorySearch> s_searches;

std::vector<DirectorySearch>::iterator FindSearch( uint32_t dta )
{
    return std::find_if( s_searches.begin(), s_searches.end(), [ dta ]( const DirectorySearch & s ) { return s.dta == dta; } );
}

void CloseSearch( uint32_t dta )
{
    auto search = FindSearch( dta );
    if ( search != s_searches.end() )
        s_searches.erase( search );
}

uint32_t CurrentDta() { return i8086::flat_linear( g_diskTransferSegment, g_diskTransferOffset ); }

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
    if ( !MatchesSearchAttributes( attributes, wanted ) )
    {
        tracer.Trace( "  file '%s' attr %#x doesn't match the attribute filter %#x\n", entry.shortName.c_str(), attributes, wanted );
        return false;
    }
    record[ FindRecord::FileAttributes ] = attributes & DosSearchAttributes;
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
    while ( NextDirectoryEntry( CurrentDta(), entry ) )
        if ( ProcessFoundFile( entry, record ) )
            return true;
    memset( record, 0, FindRecord::Size );
    return false;
}
} // namespace

bool MatchesSearchAttributes( uint8_t entryAttributes, uint8_t search )
{
    constexpr uint8_t VolumeLabelAttribute = 0x08;
    constexpr uint8_t SpecialAttributes = DosAttributeDirectory | DosAttributeSystem | DosAttributeHidden;
    if ( VolumeLabelAttribute == search )
        return false;
    return 0 == ( entryAttributes & SpecialAttributes & ~search );
}

uint16_t StartDirectorySearch( uint32_t dta, const std::string & dosPattern )
{
    CloseSearch( dta );
    DirectorySearch search;
    uint16_t error = g_dosFileSystem.Search( dosPattern, search.entries );
    if ( 0 != error )
        return error;
    if ( s_searches.size() >= MaxSearches )
        s_searches.erase( s_searches.begin() );
    search.dta = dta;
    s_searches.push_back( std::move( search ) );
    return 0;
}

bool NextDirectoryEntry( uint32_t dta, DosDirectoryEntry & entry )
{
    auto search = FindSearch( dta );
    if ( search == s_searches.end() )
        return false;
    if ( search->next >= search->entries.size() )
    {
        s_searches.erase( search );
        return false;
    }
    entry = search->entries[ search->next++ ];
    return true;
}

bool DirectorySearchActive( uint32_t dta ) { return FindSearch( dta ) != s_searches.end(); }

void CloseFindFirst() { s_searches.clear(); }

void DosFindFirst()
{
    cpu.set_carry( true );
    // The pattern is read first: it may lie in the DTA itself (the command tail at PSP:0080).
    std::string pattern = ReadDosString( cpu.get_ds(), cpu.get_dx() );
    uint8_t * record = FindRecordAddress();
    record[ FindRecord::SearchAttributes ] = cpu.get_cx() & 0x1e;
    if ( tracer.IsEnabled() )
        tracer.Trace( "  Find First Asciiz for pattern '%s' host '%s' attributes %#x\n", pattern.c_str(),
                      g_dosFileSystem.Resolve( pattern ).hostPath.c_str(), cpu.get_cx() );
    FlushAllFiles();
    uint16_t error = StartDirectorySearch( CurrentDta(), pattern );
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
    if ( !DirectorySearchActive( CurrentDta() ) )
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
