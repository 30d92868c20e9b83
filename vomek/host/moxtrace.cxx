#include "host/moxtrace.hxx"

#include "host/process_id.hxx"

#include <cstdarg>
#include <cstring>
#include <string>

CMoxTrace tracer;

bool CMoxTrace::Enable( const char * path )
{
    Shutdown();
    fp = fopen( path, "w+b" ); // binary: the same bytes, LF line ends, on every host
    return nullptr != fp;
}

void CMoxTrace::Shutdown()
{
    if ( fp )
    {
        fflush( fp );
        fclose( fp );
        fp = nullptr;
    }
}

void CMoxTrace::Write( bool withPrefix, const char * format, va_list args )
{
    std::lock_guard<std::mutex> lock( mtx );
    if ( !fp )
        return;
    if ( withPrefix )
        fprintf( fp, "PID %6u -- ", HostProcessId() );
    vfprintf( fp, format, args );
    if ( flush )
        fflush( fp );
}

void CMoxTrace::Trace( const char * format, ... )
{
    if ( !fp )
        return;
    va_list args;
    va_start( args, format );
    Write( !quiet, format, args );
    va_end( args );
}

void CMoxTrace::TraceQuiet( const char * format, ... )
{
    if ( !fp )
        return;
    va_list args;
    va_start( args, format );
    Write( false, format, args );
    va_end( args );
}

void CMoxTrace::ShowBinaryData( const uint8_t * data, int64_t length, int indent )
{
    if ( !fp || length <= 0 )
        return;

    constexpr int64_t bytesPerLine = 32;
    constexpr size_t hexWidth = bytesPerLine * 3 + 2;
    static const char hexDigits[] = "0123456789abcdef";

    for ( int64_t start = 0; start < length; start += bytesPerLine )
    {
        int64_t end = std::min( start + bytesPerLine, length );
        std::string line( indent > 0 ? (size_t) indent : 0, ' ' );
        char offset[ 8 ];
        snprintf( offset, sizeof offset, "%04x  ", (unsigned) ( start & 0xffff ) );
        line += offset;

        std::string hex;
        for ( int64_t i = start; i < end; i++ )
        {
            hex += hexDigits[ data[ i ] >> 4 ];
            hex += hexDigits[ data[ i ] & 0xf ];
            hex += ' ';
            if ( 15 == ( i - start ) )
                hex += ": ";
        }
        hex.resize( hexWidth, ' ' );
        line += hex;
        line += ' ';

        for ( int64_t i = start; i < end; i++ )
            line += ( data[ i ] >= 0x20 && data[ i ] <= 0x7e ) ? (char) data[ i ] : '.';

        TraceQuiet( "%s\n", line.c_str() );
    }
}

char * CMoxTrace::RenderNumberWithCommas( int64_t value, char * buffer )
{
    if ( 0 == value )
    {
        strcpy( buffer, "0" );
        return buffer;
    }

    // Work in unsigned so INT64_MIN has an absolute value.
    uint64_t magnitude = value < 0 ? 0 - (uint64_t) value : (uint64_t) value;
    char groups[ 32 ] = "";
    while ( magnitude >= 1000 )
    {
        char tmp[ 32 ];
        snprintf( tmp, sizeof tmp, ",%03u%s", (unsigned) ( magnitude % 1000 ), groups );
        strcpy( groups, tmp );
        magnitude /= 1000;
    }
    snprintf( buffer, 27, "%s%u%s", value < 0 ? "-" : "", (unsigned) magnitude, groups );
    return buffer;
}
