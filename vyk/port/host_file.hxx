#pragma once
// Files by host path. Paths travel through the program as UTF-8 strings; these turn them into
// the system's paths and back (a Windows path is UTF-16).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace vyk {

// Never fails: where the text is no UTF-8 (a DOS peer's name) a Windows path takes its bytes
// as the PC's code page 437; a POSIX path takes the bytes as they are.
std::filesystem::path HostPath( std::string_view utf8 );
// A Windows name that is no proper UTF-16 gets replacement characters.
std::string PathText( const std::filesystem::path & path );

// A name the host's file system keeps for a device in every folder (Windows: COM5, LPT9.TXT).
bool HostReservesName( const std::string & name );

// fopen for a host path.
std::FILE * OpenHostFile( const std::filesystem::path & path, const char * mode );
// Moves to `position` from the start, beyond 2 GB too.
bool SeekHostFile( std::FILE * file, std::uint64_t position );

} // namespace vyk
