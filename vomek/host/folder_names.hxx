#pragma once
// The names in one host folder as DOS sees them, listed once and kept until the folder
// changes: each host name with the 8.3 name it goes by (itself in upper case, the 8.3 name the
// volume keeps for it, or a NAME~N.EXT alias that the folder keeps for that host name as long
// as the run lasts), found by host name, by 8.3 name and ignoring case through hash maps.
//
// A folder's change time tells when it must be listed again: one look at it per use. A change made
// in the same clock tick as the listing could leave that time as it was, so a listing taken
// while the folder's time is that recent is trusted for no more than the one use.

#include "host/host_files.hxx"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct FolderEntry
{
    std::string hostName;
    std::string shortName;                       // 8.3, upper case
    std::string fields;                          // the 11 characters DOS patterns match (ToPatternFields)
    size_t nextSameFold = 0;                     // the next entry whose host name differs only in case, or NoEntry
    std::string volumeShortName;                 // the 8.3 name the host volume keeps for it, if any
    HostEntryKind kind = HostEntryKind::Unknown; // as the listing gave it

    // A plain entry is known not to be a link; for it the listing tells whether it is a folder.
    bool IsPlain() const;
    bool IsFolder() const;
};

// Whether a change to a folder made at `now` (HostChangeClock) or later could leave it with the
// change time `changed`.
bool ChangeCouldGoUnseen( const HostTimestamp & changed, const HostTimestamp & now );

class CFolderNames
{
public:
    static constexpr size_t NoEntry = (size_t) -1;

    // Brings the names up to date with the host folder `folder` (ends in "/"). False when it
    // is no folder (any more).
    bool Update( const std::string & folder );
    // vomek itself changed the folder: it is listed again at its next use.
    void Forget() { current = false; }

    // False for a folder that may be entered but not listed: its names are then not known.
    bool Listable() const { return listable; }
    const std::vector<FolderEntry> & Entries() const { return entries; } // sorted by host name
    // Index into Entries(), or NoEntry.
    size_t ByHostName( const std::string & hostName ) const { return Find( byHost, hostName ); }
    size_t ByShortName( const std::string & upperName ) const { return Find( byShort, upperName ); }
    // The first of the host names that equal `upperName` when upper-cased (ASCII).
    size_t ByFoldedName( const std::string & upperName ) const { return Find( byFolded, upperName ); }

private:
    static size_t Find( const std::unordered_map<std::string, size_t> & map, const std::string & key );
    void List( const std::string & folder, const HostFolderStamp & stamp );
    void GiveShortNames();

    bool current = false; // false until listed, and once vomek changed the folder
    bool trusted = false; // the folder's change time was a whole step old at the listing
    bool listable = false;
    // The folder as listed: a different folder, or a later change time, means a new listing.
    HostFolderStamp listed;
    std::vector<FolderEntry> entries;
    std::unordered_map<std::string, size_t> byHost, byShort, byFolded;
    // Every alias given in this folder, by host name: kept when a host name goes away, so a
    // program that found a name by its alias finds it again by the same one.
    std::unordered_map<std::string, std::string> aliasByHost;
    std::unordered_set<std::string> aliasesGiven;
};
