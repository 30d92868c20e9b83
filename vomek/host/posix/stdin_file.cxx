/*
 * Reads and positions standard input by descriptor, bypassing the C library's buffer.
 */
#include "host/stdin_file.hxx"

#include "host/posix/wait_readable.hxx"

#include <cerrno>
#include <unistd.h>

bool StdinReadableNow() { return HostWaitReadable( STDIN_FILENO, 0 ); }

int64_t ReadStdinBytes( uint8_t * out, size_t max )
{
    ssize_t got;
    // A read interrupted by a signal is repeated; 0 means end of input and -1 an error.
    do
        got = read( STDIN_FILENO, out, max );
    while ( got < 0 && EINTR == errno );
    return got;
}

bool StdinFilePosition( int64_t & position )
{
    // Moving by zero reports the position unchanged; a pipe has none and fails.
    off_t current = lseek( STDIN_FILENO, 0, SEEK_CUR );
    position = current;
    return current >= 0;
}

bool SeekStdinFile( int64_t offset, int whence, int64_t & position )
{
    off_t moved = lseek( STDIN_FILENO, (off_t) offset, whence );
    position = moved;
    return moved >= 0;
}
