#pragma once
// Which directory entries the FCB functions act on: the FCB match rule of the searches, the
// plain files a wildcard name selects for delete and rename, and the new name a wildcard
// rename gives each of them.

#include "host/dos_filesystem.hxx"

#include <cstdint>
#include <string>
#include <vector>

// Whether an FCB search with attributes `search` reports the entry (the rule of every
// directory search), traced when it does not.
bool ProcessFoundFileFCB( const DosDirectoryEntry & entry, uint8_t search );

// The plain files of the pattern's folder (its drive's current directory, "D:NAME.EXT") whose
// 8.3 names (those the FCB search reports) match the FCB pattern, in host order.
std::vector<DosDirectoryEntry> FcbPlainFilesMatching( const std::string & pattern );

// The 11 name and extension bytes a rename gives a file whose own fields are `oldFields`
// (11 characters, space padded): each "?" of `newFields` takes the old character at its
// position, every other byte is kept.
std::string RenamedFcbFields( const std::string & oldFields, const uint8_t * newFields );
