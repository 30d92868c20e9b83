#pragma once
// Two copies of vyk in two tmux sessions, on the ends of a slow line: the terminal tests of the
// chat, for every build of vyk.

#include "run_program.hxx"
#include "tmux_server.hxx"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace vyk::test {

// Keeps the session, and with it the last screen, for a while after the command.
inline std::string Held( const std::string & command ) { return command + "; sleep 30"; }

// A slow line of two pseudo terminals, named by the files `a` and `b`, in session "line";
// true once both ends exist.
inline bool StartSlowLine( TmuxServer & tmux, const TempDir & dir, const std::string & a, const std::string & b, int bytesPerSecond )
{
    if ( !tmux.start( "line",
                      Held( std::string( FAULT_RELAY ) + " --timeout 60 --bytes-per-second " + std::to_string( bytesPerSecond ) +
                            " -- " + SOCAT + " STDIO PTY,link=" + a + ",raw,echo=0 -- " + SOCAT + " STDIO PTY,link=" + b +
                            ",raw,echo=0" ),
                      dir.path() ) )
        return false;
    for ( int i = 0; i < 200 && !( std::filesystem::exists( a ) && std::filesystem::exists( b ) ); ++i )
        std::this_thread::sleep_for( std::chrono::milliseconds( 50 ) );
    return std::filesystem::exists( a ) && std::filesystem::exists( b );
}

} // namespace vyk::test
