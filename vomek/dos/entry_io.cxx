#include "dos/entry_io.hxx"

#include "dos/console_output.hxx"
#include "host/mox_con.hxx"
#include "host/moxtrace.hxx"
#include "host/tty_output.hxx"

#include <cerrno>
#include <cstring>

namespace
{
void WriteToStandardError( const uint8_t * data, uint16_t length )
{
    if ( g_use80xRowsMode )
    {
        WriteConsoleBytes( data, length );
        return;
    }
    HostFlushStdout();
    fwrite( data, 1, length, stderr );
    fflush( stderr );
}

} // namespace

bool IsConsoleOutput( const FileEntry & entry )
{
    return StandardDevice::Output == entry.device || StandardDevice::Console == entry.device;
}

void TurnStream( FileEntry & entry, bool forReading )
{
    if ( entry.lastWasRead != forReading )
        fseek( entry.fp.get(), 0, SEEK_CUR );
    entry.lastWasRead = forReading;
}

uint16_t WriteToEntry( FileEntry & entry, const uint8_t * data, uint16_t length )
{
    if ( FILE * fp = entry.fp.get() )
    {
        tracer.Trace( "  write file using handle, %04x bytes at address %p\n", length, (const void *) data );
        TurnStream( entry, false );
        if ( 0 == length || 1 == fwrite( data, length, 1, fp ) )
        {
            tracer.Trace( "  successfully wrote %u bytes\n", length );
            return length;
        }
        tracer.Trace( "  ERROR: attempt to write to file failed, error %d = %s\n", errno, strerror( errno ) );
        return 0;
    }
    if ( IsConsoleOutput( entry ) )
        WriteConsoleBytes( data, length );
    else if ( StandardDevice::Error == entry.device )
        WriteToStandardError( data, length );
    else if ( StandardDevice::Input == entry.device )
        tracer.Trace( "  write to stdin seems odd -- was the real file closed previously?\n" );
    return length; // AUX and PRN take everything and keep nothing
}

FileEntry * FileOfHandle( uint16_t handle )
{
    FileEntry * entry = EntryOfHandle( handle );
    return entry && entry->fp ? entry : nullptr;
}

int ReadConsoleByteFromFile( FileEntry & entry )
{
    FILE * fp = entry.fp.get();
    TurnStream( entry, true );
    int byte = fgetc( fp );
    if ( entry.afterCarriageReturn && '\n' == byte )
        byte = fgetc( fp );
    entry.afterCarriageReturn = '\r' == byte;
    return EOF == byte ? -1 : byte;
}

bool ConsoleByteWaitingInFile( FileEntry & entry )
{
    int byte = ReadConsoleByteFromFile( entry );
    if ( byte < 0 )
        return false;
    ungetc( byte, entry.fp.get() );
    entry.afterCarriageReturn = false; // the CR's line feed, if any, is already gone
    return true;
}

void WriteStandardOutput( const uint8_t * data, uint16_t length )
{
    FileEntry * entry = EntryOfHandle( 1 );
    if ( !entry )
        return;
    if ( !IsConsoleOutput( *entry ) )
    {
        WriteToEntry( *entry, data, length );
        return;
    }
    for ( uint16_t i = 0; i < length; i++ )
        WriteConsoleCharacter( data[ i ] );
}
