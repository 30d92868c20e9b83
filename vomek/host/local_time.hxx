#pragma once
// The host's wall clock in local time, as the DOS date and time functions report it.

#include <cstdint>

struct HostLocalTime
{
    int year, month, day; // month 1-12
    int hour, minute, second, millisecond;
};

HostLocalTime GetHostLocalTime();

// The local time of a host time (seconds since the epoch, whole seconds); false when the host
// cannot tell.
bool HostLocalTimeOf( int64_t seconds, HostLocalTime & local );

// 0 = Sunday ... 6 = Saturday, from the Julian day number.
uint8_t DayOfWeek( int year, int month, int day );
