#pragma once
// File times as the Zmodem file information carries them: the file's local date and time taken
// as seconds since 1 January 1970 with no time-zone correction, at the two-second steps of a
// DOS time stamp.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vyk {

struct DosDateTime
{
    int year = 1980; // 1970..2099
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==( const DosDateTime & ) const = default;
};

// The time as a DOS time stamp holds it: seconds cut to even.
inline DosDateTime DosStamp( DosDateTime t )
{
    t.second &= ~1;
    return t;
}

bool IsLeapYear( int year );
int DaysInMonth( int year, int month );

std::int64_t SecondsSince1970( const DosDateTime & t );
// Nothing for a time outside 1970..2099.
std::optional<DosDateTime> DosDateTimeFromSeconds( std::int64_t seconds );

// The local date and time of a file's modification time, seconds cut to even.
std::optional<DosDateTime> FileDosTime( const std::filesystem::path & path );
bool SetFileDosTime( const std::filesystem::path & path, const DosDateTime & t );
// The local date and time now (seconds not cut).
DosDateTime LocalNow();

} // namespace vyk
