#include "log/log_lines.hxx"

#include "port/host_file.hxx"
#include "text/letter_case.hxx"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace vyk {

namespace {

std::string Right( std::uint64_t value, int width )
{
    std::string s = std::to_string( value );
    return s.size() < static_cast<std::size_t>( width ) ? std::string( static_cast<std::size_t>( width ) - s.size(), ' ' ) + s : s;
}

std::string Two( int value )
{
    char text[8];
    std::snprintf( text, sizeof text, "%02d", value % 100 );
    return text;
}

std::string DateAndTime( const DosDateTime & t )
{
    return Two( t.month ) + "-" + Two( t.day ) + "-" + Two( t.year % 100 ) + " " + Two( t.hour ) + ":" + Two( t.minute ) + ":" +
        Two( t.second );
}

} // namespace

std::string DszLogLine( const LogEntry & e, bool keepBackslashes )
{
    std::string name = LowerCase( e.name );
    if ( !keepBackslashes )
        std::replace( name.begin(), name.end(), '\\', '/' );
    std::string line( 1, e.letter == 'S' ? 'E' : e.letter );
    line += ' ';
    line += Right( e.startPosition + std::uint64_t( e.bytesThisTransfer ), 6 );
    line += ' ';
    line += Right( e.lineSpeed, 5 ) + " bps ";
    line += Right( e.cps, 4 ) + " cps ";
    line += Right( e.errors, 3 ) + " errors ";
    line += Right( e.flowStops, 5 ) + " ";
    line += Right( e.blockSize, 4 ) + " ";
    line += name + " " + std::to_string( e.serialNumber );
    return line;
}

std::string OwnLogLine( const LogEntry & e, const std::string & fullName )
{
    std::string line( 1, e.letter );
    line += ' ';
    line += DateAndTime( e.start );
    line += "  ";
    line += ( fullName == "$time$.t" || fullName.ends_with( "/$time$.t" ) ) ? fullName : LowerCase( fullName );
    line += ", ";
    if ( e.startPosition > 0 )
        line += std::to_string( e.bytesThisTransfer ) + "/";
    line += std::to_string( e.startPosition + std::uint64_t( e.bytesThisTransfer ) ) + " bytes, ";
    line += std::to_string( e.seconds ) + " s, ";
    line += std::to_string( e.cps ) + " cps";
    if ( e.errors > 0 )
        line += ", " + std::to_string( e.errors ) + " errors";
    return line;
}

std::string TimeSyncLogLine( const DosDateTime & remote, std::int64_t differenceSeconds )
{
    std::string line = "T " + DateAndTime( remote ) + "  ";
    if ( differenceSeconds > 0 )
        line += "+";
    return line + std::to_string( differenceSeconds ) + "s";
}

void AppendLogLine( const std::string & path, const std::string & line )
{
    std::ofstream log( HostPath( path ), std::ios::app | std::ios::binary );
    if ( log )
        log << line << "\n";
}

} // namespace vyk
