#pragma once
// The one directory search of the DOS services, shared by find first/next (4Eh, 4Fh) and the
// FCB searches: a new search ends the previous one.

#include "host/dos_filesystem.hxx"

#include <string>

// Starts a search; returns 0 or the DOS error of a search that cannot start (3).
uint16_t StartDirectorySearch( const std::string & dosPattern );
// The next entry of the active search; false (and the search closed) when there is none.
bool NextDirectoryEntry( DosDirectoryEntry & entry );
bool DirectorySearchActive();
void CloseFindFirst();
