#include "host/folder_names.hxx"

#include "host/dos_names.hxx"

#include <algorithm>

namespace
{
constexpr int64_t NanosecondsPerSecond = 1000000000;
// Host file systems that keep whole seconds only: FAT counts in two of them.
constexpr int64_t CoarsestTimestampStep = 2 * NanosecondsPerSecond;

int64_t Nanoseconds( const HostTimestamp & t ) { return t.seconds * NanosecondsPerSecond + t.nanoseconds; }

// The step in which the host file system counts a time it gave: nanoseconds, ten milliseconds,
// seconds, ...; read off the trailing zeros, so it is never smaller than the true step.
int64_t TimestampStep( const HostTimestamp & t )
{
    if ( 0 == t.nanoseconds )
        return CoarsestTimestampStep;
    int64_t step = 1;
    while ( 0 == t.nanoseconds % ( step * 10 ) )
        step *= 10;
    return step;
}
} // namespace

// A change is stamped with a clock no earlier than HostChangeClock, cut down to the file
// system's step.
bool ChangeCouldGoUnseen( const HostTimestamp & changed, const HostTimestamp & now )
{
    return Nanoseconds( now ) < Nanoseconds( changed ) + TimestampStep( changed );
}

bool FolderEntry::IsPlain() const { return HostEntryKind::Link != kind && HostEntryKind::Unknown != kind; }
bool FolderEntry::IsFolder() const { return HostEntryKind::Folder == kind; }

size_t CFolderNames::Find( const std::unordered_map<std::string, size_t> & map, const std::string & key )
{
    auto found = map.find( key );
    return found == map.end() ? NoEntry : found->second;
}

bool CFolderNames::Update( const std::string & folder )
{
    HostFolderStamp stamp;
    if ( !HostStampOfFolder( folder, stamp ) )
    {
        current = false;
        listable = false;
        entries.clear();
        byHost.clear();
        byShort.clear();
        byFolded.clear();
        return false;
    }
    // The change time, not the modification time: a program may set that one back, never this.
    if ( !current || !trusted || !( listed == stamp ) )
        List( folder, stamp );
    return true;
}

void CFolderNames::List( const std::string & folder, const HostFolderStamp & stamp )
{
    current = true;
    listed = stamp;
    // Taken before the listing: whatever changes while it runs must show in the change time.
    trusted = !ChangeCouldGoUnseen( listed.changed, HostChangeClock() );
    entries.clear();
    std::vector<HostListedEntry> found;
    listable = HostListFolder( folder, found );
    entries.reserve( found.size() );
    for ( HostListedEntry & one : found )
    {
        FolderEntry entry;
        entry.hostName = std::move( one.name );
        entry.volumeShortName = std::move( one.volumeShortName );
        entry.kind = one.kind;
        entries.push_back( std::move( entry ) );
    }
    std::sort( entries.begin(), entries.end(),
               []( const FolderEntry & a, const FolderEntry & b ) { return a.hostName < b.hostName; } );
    GiveShortNames();
}

// Valid 8.3 names go by themselves, the first in sorted order where several differ only in
// case; then host names go by the 8.3 names their volume keeps for them, or else keep the
// aliases given them before; the others get new aliases, never one given before in this folder.
void CFolderNames::GiveShortNames()
{
    byHost.clear();
    byShort.clear();
    byFolded.clear();
    byHost.reserve( entries.size() );
    byShort.reserve( entries.size() );
    byFolded.reserve( entries.size() );
    std::unordered_map<std::string, size_t> lastOfFold;
    for ( size_t i = 0; i < entries.size(); i++ )
    {
        FolderEntry & entry = entries[ i ];
        entry.nextSameFold = NoEntry;
        byHost.emplace( entry.hostName, i );
        std::string folded = UpperAscii( entry.hostName );
        auto [ last, first ] = byFolded.emplace( folded, i );
        if ( !first )
        {
            size_t & previous = lastOfFold.emplace( folded, last->second ).first->second;
            entries[ previous ].nextSameFold = i;
            previous = i;
        }
        if ( IsValidShortName( entry.hostName ) && byShort.emplace( folded, i ).second )
            entry.shortName = std::move( folded );
    }
    for ( size_t i = 0; i < entries.size(); i++ )
    {
        FolderEntry & entry = entries[ i ];
        if ( !entry.shortName.empty() || entry.volumeShortName.empty() )
            continue;
        std::string kept = UpperAscii( entry.volumeShortName );
        if ( IsValidShortName( kept ) && byShort.emplace( kept, i ).second )
            entry.shortName = std::move( kept );
    }
    for ( size_t i = 0; i < entries.size(); i++ )
    {
        FolderEntry & entry = entries[ i ];
        auto given = aliasByHost.find( entry.hostName );
        if ( entry.shortName.empty() && given != aliasByHost.end() && byShort.emplace( given->second, i ).second )
            entry.shortName = given->second;
    }
    for ( size_t i = 0; i < entries.size(); i++ )
    {
        FolderEntry & entry = entries[ i ];
        for ( int n = 1; entry.shortName.empty(); n++ )
        {
            std::string alias = MakeShortAlias( entry.hostName, n );
            if ( byShort.count( alias ) || aliasesGiven.count( alias ) )
                continue;
            byShort.emplace( alias, i );
            aliasesGiven.insert( alias );
            aliasByHost[ entry.hostName ] = alias;
            entry.shortName = std::move( alias );
        }
        entry.fields = ToPatternFields( entry.shortName );
    }
}
