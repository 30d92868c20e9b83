// Standard input when it is not a terminal: a file or a pipe whose bytes the program reads as a
// file (by handle) or as keys. One byte may be read ahead to answer "is input there".

#include "host/console_input.hxx"

#include "host/stdin_file.hxx"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

namespace
{
std::mutex & s_mutex = *new std::mutex; // never destroyed: the peek thread may still ask

int s_lookahead = -1; // the byte read ahead, or -1
bool s_atEof = false;
bool s_lastWasCarriageReturn = false;

// A pipe has no position, yet a program may move back over what it has just read (FIND moves
// back to the start of the line its block cut): the latest bytes handed out are kept so that
// they can be handed out again.
constexpr size_t RereadableBytes = 64 * 1024;
std::string s_recent;   // the latest bytes handed out, oldest first
size_t s_reread = 0;    // how many of the last bytes of s_recent are to be handed out again
int64_t s_position = 0; // bytes handed out so far, less those moved back over

// The caller holds s_mutex.
bool AvailableLocked()
{
    if ( s_reread > 0 || s_lookahead >= 0 )
        return true;
    if ( s_atEof || !StdinReadableNow() )
        return false;
    uint8_t byte;
    if ( 1 == ReadStdinBytes( &byte, 1 ) )
        s_lookahead = byte;
    else
        s_atEof = true; // end of file, or an error that makes the rest unreadable
    return s_lookahead >= 0;
}

// Hands out `length` bytes at `bytes`, which are new unless they come from s_recent itself.
void HandOut( const uint8_t * bytes, size_t length, bool fresh )
{
    s_position += (int64_t) length;
    s_lastWasCarriageReturn = '\r' == bytes[ length - 1 ];
    if ( !fresh )
        return;
    s_recent.append( reinterpret_cast<const char *>( bytes ), length );
    if ( s_recent.size() > 2 * RereadableBytes )
        s_recent.erase( 0, s_recent.size() - RereadableBytes );
}

size_t TakeRereads( uint8_t * out, size_t max )
{
    size_t count = std::min( max, s_reread );
    if ( 0 == count )
        return 0;
    std::copy_n( s_recent.end() - (std::ptrdiff_t) s_reread, count, out );
    s_reread -= count;
    HandOut( out, count, false );
    return count;
}

// Moving within what is kept: back over bytes handed out, or forward over bytes to hand out again.
bool MoveWithinRecent( int64_t target )
{
    int64_t back = s_position - target;
    if ( back > (int64_t) ( s_recent.size() - s_reread ) || -back > (int64_t) s_reread )
        return false;
    s_reread = (size_t) ( (int64_t) s_reread + back );
    s_position = target;
    return true;
}
} // namespace

bool HostRedirectedInputAvailable()
{
    std::lock_guard<std::mutex> lock( s_mutex );
    return AvailableLocked();
}

bool HostRedirectedInputAtEof()
{
    std::lock_guard<std::mutex> lock( s_mutex );
    return !AvailableLocked() && s_atEof;
}

int redirected_getch()
{
    uint8_t byte;
    return 1 == HostReadRedirectedInput( &byte, 1 ) ? byte : -1;
}

int redirected_getkey()
{
    bool afterCarriageReturn = s_lastWasCarriageReturn;
    int byte = redirected_getch();
    return afterCarriageReturn && '\n' == byte ? redirected_getch() : byte;
}

size_t HostReadRedirectedInput( uint8_t * out, size_t max )
{
    std::lock_guard<std::mutex> lock( s_mutex );
    if ( 0 == max || !AvailableLocked() )
        return 0;
    size_t again = TakeRereads( out, max );
    size_t got = again;
    if ( got < max && s_lookahead >= 0 )
    {
        out[ got++ ] = (uint8_t) s_lookahead;
        s_lookahead = -1;
    }
    if ( got < max && !s_atEof && StdinReadableNow() )
    {
        int64_t more = ReadStdinBytes( out + got, max - got );
        if ( more > 0 )
            got += (size_t) more;
        else
            s_atEof = true;
    }
    if ( got > again )
        HandOut( out + again, got - again, true );
    return got;
}

bool HostSeekRedirectedInput( int64_t offset, int whence, int64_t & position )
{
    std::lock_guard<std::mutex> lock( s_mutex );
    int64_t current;
    if ( !StdinFilePosition( current ) )
    {
        if ( SEEK_END == whence || !MoveWithinRecent( SEEK_CUR == whence ? s_position + offset : offset ) )
            return false;
        position = s_position;
        return true;
    }
    // A file: the byte read ahead has not reached the program yet.
    if ( SEEK_CUR == whence )
    {
        offset += current - ( s_lookahead >= 0 ? 1 : 0 );
        whence = SEEK_SET;
    }
    int64_t moved;
    if ( !SeekStdinFile( offset, whence, moved ) )
        return false;
    s_lookahead = -1;
    s_atEof = false;
    s_lastWasCarriageReturn = false;
    position = moved;
    return true;
}
