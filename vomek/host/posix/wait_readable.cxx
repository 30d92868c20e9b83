#include "host/posix/wait_readable.hxx"

#include <cerrno>
#include <poll.h>

bool HostWaitReadable( int fd, int timeout_ms )
{
    pollfd watched { fd, POLLIN, 0 };
    int result;
    do
        result = poll( &watched, 1, timeout_ms );
    while ( result < 0 && EINTR == errno );
    return result > 0 && ( watched.revents & ( POLLIN | POLLHUP ) );
}
