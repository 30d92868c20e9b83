#include "loader/executable_file.hxx"

#include "host/host_files.hxx"
#include "host/moxtrace.hxx"
#include "host/name_match.hxx"
#include "loader/dos_formats.hxx"

#include <cerrno>

ExecutableFile::ExecutableFile( const char * path ) : name( path )
{
    fp = HostOpenFile( path, "rb" );
    if ( !fp )
    {
        openError = errno;
        return;
    }
    if ( 0 == HostSeek( fp, 0, SEEK_END ) )
    {
        int64_t end = HostTell( fp );
        size = end > 0 ? (uint64_t) end : 0;
    }
}

ExecutableFile::~ExecutableFile()
{
    if ( fp )
        fclose( fp );
}

bool ExecutableFile::ReadAt( uint64_t offset, void * dest, size_t length )
{
    readError = 0;
    if ( offset > size || length > size - offset )
        return false;
    if ( 0 != HostSeek( fp, (int64_t) offset, SEEK_SET ) )
    {
        readError = errno;
        return false;
    }
    if ( length != fread( dest, 1, length, fp ) )
    {
        readError = ferror( fp ) ? errno : 0;
        return false;
    }
    return true;
}

bool ReadComImage( ExecutableFile & file, uint8_t * dest )
{
    if ( file.Size() > MaxComFileBytes )
    {
        tracer.Trace( "can't read .com file '%s' into RAM -- it's too big!\n", file.Name() );
        return false;
    }
    if ( !file.ReadAt( 0, dest, (size_t) file.Size() ) )
    {
        tracer.Trace( "can't read .com file '%s' into RAM, error %d\n", file.Name(), file.ReadError() );
        return false;
    }
    return true;
}

bool IsBinaryCOM( const char * app, ExecutableFile & file )
{
    if ( !EndsWithIgnoringCase( app, ".com" ) )
        return false;
    tracer.Trace( "  checking if '%s' is actually a .exe\n", app );
    char start[ 2 ] = {};
    return !( file.ReadAt( 0, start, sizeof start ) && 'M' == start[ 0 ] && 'Z' == start[ 1 ] );
}
