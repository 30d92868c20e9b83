#pragma once
// The host's wall clock in local time, as the DOS date and time functions report it.

#include <cstdint>

struct HostLocalTime
{
    int year, month, day; // month 1-12
    int hour, minute, second, millisecond;
};

HostLocalTime GetHostLocalTime();

// 0 = Sunday ... 6 = Saturday, from the Julian day number.
uint8_t DayOfWeek( int year, int month, int day );
