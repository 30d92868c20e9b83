#include "files/dos_time.hxx"

#include "port/local_time.hxx"

#include <chrono>
#include <ctime>
#include <system_error>

namespace vyk {

namespace {

constexpr std::int64_t SecondsPerDay = 86400;

DosDateTime FromTm( const std::tm & tm )
{
    return { tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec };
}

} // namespace

bool IsLeapYear( int year ) { return ( year % 4 == 0 && year % 100 != 0 ) || year % 400 == 0; }

int DaysInMonth( int year, int month )
{
    constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && IsLeapYear( year ) ? 29 : days[month - 1];
}

std::int64_t SecondsSince1970( const DosDateTime & t )
{
    std::int64_t days = 0;
    for ( int y = 1970; y < t.year; ++y )
        days += IsLeapYear( y ) ? 366 : 365;
    for ( int m = 1; m < t.month; ++m )
        days += DaysInMonth( t.year, m );
    days += t.day - 1;
    return days * SecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second;
}

std::optional<DosDateTime> DosDateTimeFromSeconds( std::int64_t seconds )
{
    if ( seconds < 0 )
        return std::nullopt;
    DosDateTime t{ 1970, 1, 1, 0, 0, 0 };
    std::int64_t days = seconds / SecondsPerDay;
    const std::int64_t rest = seconds % SecondsPerDay;
    while ( days >= ( IsLeapYear( t.year ) ? 366 : 365 ) )
    {
        days -= IsLeapYear( t.year ) ? 366 : 365;
        if ( ++t.year > 2099 )
            return std::nullopt;
    }
    while ( days >= DaysInMonth( t.year, t.month ) )
        days -= DaysInMonth( t.year, t.month++ );
    t.day = static_cast<int>( days ) + 1;
    t.hour = static_cast<int>( rest / 3600 );
    t.minute = static_cast<int>( rest / 60 % 60 );
    t.second = static_cast<int>( rest % 60 );
    return t;
}

std::optional<DosDateTime> FileDosTime( const std::filesystem::path & path )
{
    std::error_code ec;
    const auto written = std::filesystem::last_write_time( path, ec );
    if ( ec )
        return std::nullopt;
    const std::time_t when = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>( std::chrono::file_clock::to_sys( written ) ) );
    std::tm tm{};
    if ( !LocalTime( when, tm ) )
        return std::nullopt;
    return DosStamp( FromTm( tm ) );
}

bool SetFileDosTime( const std::filesystem::path & path, const DosDateTime & t )
{
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;
    const std::time_t when = std::mktime( &tm );
    if ( when == static_cast<std::time_t>( -1 ) )
        return false;
    std::error_code ec;
    std::filesystem::last_write_time( path, std::chrono::file_clock::from_sys( std::chrono::system_clock::from_time_t( when ) ),
                                      ec );
    return !ec;
}

DosDateTime LocalNow()
{
    const std::time_t now = std::time( nullptr );
    std::tm tm{};
    LocalTime( now, tm );
    return FromTm( tm );
}

} // namespace vyk
