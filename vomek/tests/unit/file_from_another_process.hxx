#pragma once
// Creates an empty file from a process of its own, as another program on the host would.

#include <filesystem>

// False when the file could not be made so.
bool CreateFileFromAnotherProcess( const std::filesystem::path & path );
