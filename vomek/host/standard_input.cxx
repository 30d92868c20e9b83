#include "host/standard_input.hxx"

#include <cerrno>
#include <unistd.h>

size_t ReadRedirectedStandardInput( uint8_t * data, size_t length )
{
    for ( ;; )
    {
        ssize_t got = read( STDIN_FILENO, data, length );
        if ( got >= 0 )
            return (size_t) got;
        if ( EINTR != errno )
            return 0;
    }
}
