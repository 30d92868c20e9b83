#include "cli/console.hxx"

#include <chrono>
#include <thread>

namespace vyk {

// While held back, highlighting is kept as long as the stream might be a terminal.
Console::Console()
    : terminal_( IsTerminal( TerminalStream::Output ) || IsTerminal( TerminalStream::Error ) )
{
}

void Console::settle( bool toErrorStream )
{
    if ( stream_ )
        return;
    stream_ = toErrorStream ? TerminalStream::Error : TerminalStream::Output;
    terminal_ = IsTerminal( *stream_ );
    // Highlighting was held back as escape sequences; a stream that is no terminal gets none.
    if ( !terminal_ )
        for ( std::string_view seq : { "\x1b[1;37m", "\x1b[0m" } )
            for ( std::size_t at; ( at = held_.find( seq ) ) != std::string::npos; )
                held_.erase( at, seq.size() );
    write( held_ );
    held_.clear();
}

void Console::write( std::string_view text )
{
    if ( text.empty() )
        return;
    if ( !stream_ )
    {
        held_.append( text );
        return;
    }
    WriteText( *stream_, text );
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

void Console::flush()
{
    if ( stream_ )
        FlushText( *stream_ );
}

void Console::readingPause( unsigned ms )
{
    flush();
    if ( terminal_ )
        std::this_thread::sleep_for( std::chrono::milliseconds( ms ) );
}

} // namespace vyk
