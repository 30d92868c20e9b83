#include "host/local_time.hxx"

#include <windows.h>

namespace
{
constexpr int64_t TicksPerSecond = 10000000; // FILETIME counts 100 ns since 1601
constexpr int64_t EpochSeconds = 11644473600LL;
constexpr int64_t LatestSeconds = INT64_MAX / TicksPerSecond - EpochSeconds;
} // namespace

// In the zone's rules for that day, as localtime gives it, not in today's offset.
bool HostLocalTimeOf( int64_t seconds, HostLocalTime & local )
{
    if ( seconds < -EpochSeconds || seconds > LatestSeconds )
        return false;
    uint64_t ticks = (uint64_t) ( seconds + EpochSeconds ) * TicksPerSecond;
    FILETIME time = { (DWORD) ticks, (DWORD) ( ticks >> 32 ) };
    SYSTEMTIME utc = {}, there = {};
    if ( !FileTimeToSystemTime( &time, &utc ) || !SystemTimeToTzSpecificLocalTime( nullptr, &utc, &there ) )
        return false;
    local = { there.wYear, there.wMonth, there.wDay, there.wHour, there.wMinute, there.wSecond, 0 };
    return true;
}
