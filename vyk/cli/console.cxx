#include "cli/console.hxx"

#include <chrono>
#include <thread>
#include <unistd.h>

namespace vyk {

Console::Console() : stream_( stdout ), terminal_( isatty( STDOUT_FILENO ) != 0 ) {}

void Console::moveToErrorStream()
{
    std::fflush( stdout );
    stream_ = stderr;
    terminal_ = isatty( STDERR_FILENO ) != 0;
}

void Console::write( std::string_view text )
{
    std::fwrite( text.data(), 1, text.size(), stream_ );
}

void Console::line( std::string_view text )
{
    write( text );
    write( "\n" );
}

void Console::white( std::string_view text )
{
    if ( terminal_ )
        write( "\x1b[1;37m" );
    write( text );
    if ( terminal_ )
        write( "\x1b[0m" );
}

void Console::flush() { std::fflush( stream_ ); }

void Console::readingPause( unsigned ms )
{
    flush();
    if ( terminal_ )
        std::this_thread::sleep_for( std::chrono::milliseconds( ms ) );
}

} // namespace vyk
