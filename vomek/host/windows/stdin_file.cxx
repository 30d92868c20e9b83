#include "host/stdin_file.hxx"

#include <algorithm>
#include <cstdio>
#include <windows.h>

namespace
{
HANDLE Stdin() { return GetStdHandle( STD_INPUT_HANDLE ); }
} // namespace

bool StdinReadableNow()
{
    HANDLE in = Stdin();
    if ( FILE_TYPE_PIPE != GetFileType( in ) )
        return true; // a file or a device such as NUL: a read gives what there is at once
    DWORD available = 0;
    // The writer is gone (the read tells the end of input), or the pipe can't be asked (Wine's
    // pipes from the Unix side): a read then waits for what comes.
    if ( !PeekNamedPipe( in, nullptr, 0, nullptr, &available, nullptr ) )
        return true;
    return available > 0;
}

int64_t ReadStdinBytes( uint8_t * out, size_t max )
{
    DWORD got = 0;
    if ( ReadFile( Stdin(), out, (DWORD) std::min<size_t>( max, 1u << 30 ), &got, nullptr ) )
        return got;
    return ERROR_BROKEN_PIPE == GetLastError() ? 0 : -1;
}

bool StdinFilePosition( int64_t & position )
{
    HANDLE in = Stdin();
    LARGE_INTEGER current {};
    if ( FILE_TYPE_DISK != GetFileType( in ) || !SetFilePointerEx( in, LARGE_INTEGER {}, &current, FILE_CURRENT ) )
        return false;
    position = current.QuadPart;
    return true;
}

bool SeekStdinFile( int64_t offset, int whence, int64_t & position )
{
    static_assert( SEEK_SET == FILE_BEGIN && SEEK_CUR == FILE_CURRENT && SEEK_END == FILE_END );
    LARGE_INTEGER distance {}, moved {};
    distance.QuadPart = offset;
    if ( !SetFilePointerEx( Stdin(), distance, &moved, (DWORD) whence ) )
        return false;
    position = moved.QuadPart;
    return true;
}
