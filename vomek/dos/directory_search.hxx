#pragma once
// The directory searches of the DOS services, shared by find first/next (4Eh, 4Fh) and the FCB
// searches. DOS keeps a search's state in the disk transfer area, so searches are kept per DTA
// (its linear address): a program that walks folders recursively with one DTA per level goes
// on with each level's search, and a new search in the same DTA ends the one before. FCB
// searches are kept by a key of their own (fcb_search.cxx).

#include "host/dos_filesystem.hxx"

#include <cstdint>
#include <string>

// DOS's attribute rule of every directory search: exactly 08h asks for the volume label
// alone, and this drive has none; any other attribute matches plain files, and hidden, system
// and directory entries only when all of their bits are in it.
bool MatchesSearchAttributes( uint8_t entryAttributes, uint8_t search );

// Starts a search; returns 0 or the DOS error of a search that cannot start (3).
// `key` names the search: the DTA's linear address for handle searches.
uint16_t StartDirectorySearch( uint32_t key, const std::string & dosPattern );
// The next entry of the search with that key; false (and the search closed) when there is none.
bool NextDirectoryEntry( uint32_t key, DosDirectoryEntry & entry );
bool DirectorySearchActive( uint32_t key );
// Ends every search.
void CloseFindFirst();
