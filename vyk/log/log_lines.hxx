#pragma once
// The log lines: one per file in the DSZ format or the program's own, and the own format's
// time-synchronisation line.

#include "files/dos_time.hxx"

#include <cstdint>
#include <string>

namespace vyk {

struct LogEntry
{
    char letter = 'Z';
    std::string name; // as sent or as stored
    std::int64_t serialNumber = -1;
    std::uint32_t startPosition = 0;
    std::uint32_t bytesThisTransfer = 0;
    std::uint32_t lineSpeed = 19200;
    std::uint32_t cps = 0;
    std::uint32_t errors = 0;
    std::uint32_t flowStops = 0;
    std::uint32_t blockSize = 0;
    std::uint32_t seconds = 0; // since the file's start
    DosDateTime start;         // date and time of the file's start
};

// Without "-\" every backslash of the name becomes "/".
std::string DszLogLine( const LogEntry & entry, bool keepBackslashes );
// `fullName`: the name with drive and directory.
std::string OwnLogLine( const LogEntry & entry, const std::string & fullName );
// `remote` the sender's time as it arrived, `differenceSeconds` remote minus local.
std::string TimeSyncLogLine( const DosDateTime & remote, std::int64_t differenceSeconds );

// Appends one line to the log file (created when missing); a log that cannot be opened is
// skipped silently.
void AppendLogLine( const std::string & path, const std::string & line );

} // namespace vyk
