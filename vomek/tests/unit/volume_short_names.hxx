#pragma once
// The 8.3 name DOS should see a long host name by: the one the volume keeps for it where the
// volume keeps short names (as Windows volumes do), else the alias vomek makes up.

#include "host/host_files.hxx"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

inline std::string ExpectedShortName( const std::filesystem::path & folder, const std::string & hostName,
                                      const std::string & madeUpAlias )
{
    std::vector<HostListedEntry> entries;
    if ( HostListFolder( folder.generic_string() + "/", entries ) )
        for ( const HostListedEntry & entry : entries )
            if ( hostName == entry.name && !entry.volumeShortName.empty() )
            {
                std::string kept = entry.volumeShortName;
                std::transform( kept.begin(), kept.end(), kept.begin(), []( unsigned char c ) { return (char) toupper( c ); } );
                return kept;
            }
    return madeUpAlias;
}
