#include "host/folder_names.hxx"

#include "host/dos_names.hxx"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace
{
constexpr int64_t NanosecondsPerSecond = 1000000000;
// Host file systems that keep whole seconds only: FAT counts in two of them.
constexpr int64_t CoarsestTimestampStep = 2 * NanosecondsPerSecond;

int64_t Nanoseconds( const timespec & t ) { return (int64_t) t.tv_sec * NanosecondsPerSecond + t.tv_nsec; }

// The step in which the host file system counts a time it gave: nanoseconds, ten milliseconds,
// seconds, ...; read off the trailing zeros, so it is never smaller than the true step.
int64_t TimestampStep( const timespec & t )
{
    if ( 0 == t.tv_nsec )
        return CoarsestTimestampStep;
    int64_t step = 1;
    while ( 0 == t.tv_nsec % ( step * 10 ) )
        step *= 10;
    return step;
}

bool SameTime( const timespec & a, const timespec & b ) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
} // namespace

// The kernel stamps a change with its clock as of the last timer tick (or a finer one, never
// an earlier), cut down to the file system's step.
bool ChangeCouldGoUnseen( const timespec & changed, const timespec & now )
{
    return Nanoseconds( now ) < Nanoseconds( changed ) + TimestampStep( changed );
}

bool FolderEntry::IsPlain() const { return DT_LNK != type && DT_UNKNOWN != type; }
bool FolderEntry::IsFolder() const { return DT_DIR == type; }

size_t CFolderNames::Find( const std::unordered_map<std::string, size_t> & map, const std::string & key )
{
    auto found = map.find( key );
    return found == map.end() ? NoEntry : found->second;
}

bool CFolderNames::Update( const std::string & folder )
{
    struct stat st = {};
    if ( 0 != stat( folder.c_str(), &st ) || !S_ISDIR( st.st_mode ) )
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
    if ( !current || !trusted || device != st.st_dev || inode != st.st_ino || !SameTime( changed, st.st_ctim ) )
        List( folder, st );
    return true;
}

void CFolderNames::List( const std::string & folder, const struct stat & st )
{
    current = true;
    device = st.st_dev;
    inode = st.st_ino;
    changed = st.st_ctim;
    // Taken before the listing: whatever changes while it runs must show in the change time.
    timespec now {};
    clock_gettime( CLOCK_REALTIME_COARSE, &now );
    trusted = !ChangeCouldGoUnseen( changed, now );
    entries.clear();
    DIR * dir = opendir( folder.c_str() );
    listable = nullptr != dir;
    if ( dir )
    {
        while ( dirent * found = readdir( dir ) )
        {
            if ( 0 == strcmp( ".", found->d_name ) || 0 == strcmp( "..", found->d_name ) )
                continue;
            FolderEntry entry;
            entry.hostName = found->d_name;
            entry.type = found->d_type;
            entries.push_back( std::move( entry ) );
        }
        closedir( dir );
    }
    std::sort( entries.begin(), entries.end(),
               []( const FolderEntry & a, const FolderEntry & b ) { return a.hostName < b.hostName; } );
    GiveShortNames();
}

// Valid 8.3 names go by themselves, the first in sorted order where several differ only in
// case; then host names keep the aliases given them before; the others get new aliases, never
// one given before in this folder.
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
