/*
 * Splits seconds since 1970 into local calendar fields, correcting tm's bases: year 124 becomes
 * 2024 and month 0 becomes 1.
 */
#include "host/local_time.hxx"

#include <ctime>

bool HostLocalTimeOf( int64_t seconds, HostLocalTime & local )
{
    time_t t = (time_t) seconds;
    struct tm broken = {};
    if ( nullptr == localtime_r( &t, &broken ) )
        return false;
    local = { broken.tm_year + 1900, broken.tm_mon + 1, broken.tm_mday, broken.tm_hour, broken.tm_min, broken.tm_sec, 0 };
    return true;
}
