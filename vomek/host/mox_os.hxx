#pragma once
// Small host helpers the emulator needs from the operating system, so the rest of the
// emulator stays free of platform headers. Paths inside the emulator are UTF-8 with '/' between
// their parts.

#include <cstdint>
#include <string>
#include <vector>

// Called first in main: prepares the standard streams (bytes pass through unchanged) and returns
// the command line's arguments in UTF-8, the program's own path with '/' separators.
std::vector<std::string> HostStartProcess( int argc, char * argv[] );

uint64_t HostMillisecondsSinceBoot();
const char * HostSystemName();

bool HostStdinIsConsole();
bool HostStdoutIsConsole();

// Applies a processor affinity mask to this process; returns the host's success flag.
bool HostSetAffinityMask( uint64_t mask );

void HostSleepMilliseconds( unsigned ms );

// Absolute, normalised form of a host path (which need not exist); empty for an empty path.
std::string HostFullPath( const std::string & path );
bool HostIsFolder( const std::string & path );
bool HostIsFile( const std::string & path );
// A path of the emulator as the host's users write it, for messages.
std::string HostDisplayPath( const std::string & path );
