#include "host/local_time.hxx"

#include <algorithm>
#include <chrono>

HostLocalTime GetHostLocalTime()
{
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>( now.time_since_epoch() ).count() % 1000;
    HostLocalTime local = {};
    HostLocalTimeOf( (int64_t) std::chrono::system_clock::to_time_t( now ), local );
    local.second = std::min( local.second, 59 );
    local.millisecond = (int) ms;
    return local;
}

uint8_t DayOfWeek( int year, int month, int day )
{
    int a = ( 14 - month ) / 12;
    int y = year + 4800 - a;
    int m = month + 12 * a - 3;
    long jdn = day + ( 153 * m + 2 ) / 5 + 365L * y + y / 4 - y / 100 + y / 400 - 32045;
    int v = (int) ( jdn % 7 ); // 0 = Monday
    return (uint8_t) ( 6 == v ? 0 : v + 1 );
}
