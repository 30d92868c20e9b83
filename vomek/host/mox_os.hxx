#pragma once
// Small host helpers the emulator needs from the operating system, so the rest of the
// emulator stays free of POSIX headers.

#include <cstdint>
#include <string>

uint64_t HostMillisecondsSinceBoot();
unsigned HostProcessId();
const char * HostSystemName();

bool HostStdinIsConsole();
bool HostStdoutIsConsole();

// Applies a processor affinity mask to this process; returns the host's success flag.
bool HostSetAffinityMask( uint64_t mask );

void HostSleepMilliseconds( unsigned ms );

// Waits up to timeout_ms for the descriptor to have bytes to read (or to have hung up).
bool HostWaitReadable( int fd, int timeout_ms );

// Absolute, normalised form of a host path (which need not exist); empty for an empty path.
std::string HostFullPath( const std::string & path );
bool HostIsFolder( const std::string & path );
bool HostIsFile( const std::string & path );
