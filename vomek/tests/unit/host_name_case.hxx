#pragma once
// The case of host names as a test sees it: the names a folder lists, and whether the host
// carries out a rename that changes only the case of a name (Wine reports it done and keeps
// the old name).

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

inline std::vector<std::string> ListedNames( const std::filesystem::path & folder )
{
    std::vector<std::string> names;
    for ( const auto & entry : std::filesystem::directory_iterator( folder ) )
        names.push_back( entry.path().filename().generic_string() );
    std::sort( names.begin(), names.end() );
    return names;
}

// Tried in a folder of its own below `scratch`, taken away again.
inline bool HostRenamesCaseOnly( const std::filesystem::path & scratch )
{
    std::filesystem::path folder = scratch / "case-probe";
    std::filesystem::create_directories( folder );
    std::ofstream( folder / "name" ).close();
    std::error_code ec;
    std::filesystem::rename( folder / "name", folder / "NAME", ec );
    bool renamed = !ec && std::vector<std::string>( { "NAME" } ) == ListedNames( folder );
    std::filesystem::remove_all( folder, ec );
    return renamed;
}
