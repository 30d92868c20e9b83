#pragma once
// Two copies of vyk in two tmux sessions, on the ends of a slow line: the terminal tests of the
// chat, for every build of vyk.

#include "run_program.hxx"
#include "screen_text.hxx"
#include "tmux_server.hxx"

#include <gtest/gtest.h>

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

// The copies in sessions "tx" (sending) and "rx" (receiving) chat while the file goes across,
// and Esc ends both; `startTimeoutMs` bounds the wait for their screens.
inline void ExpectTheCopiesToChat( const TmuxServer & tmux, int startTimeoutMs )
{
    ASSERT_TRUE( tmux.waitFor( "tx", "Remote                             Chat", startTimeoutMs ) ) << tmux.capture( "tx" );
    ASSERT_TRUE( tmux.waitFor( "rx", "Remote                             Chat", startTimeoutMs ) ) << tmux.capture( "rx" );
    // The box has moved up to make room: its title is on the first row.
    EXPECT_EQ( At( tmux.row( "tx", 1 ), 14, 21 ), "  Holvar Zmodem v1.27" );

    tmux.keys( "tx", { "-l", "hello there" } );
    ASSERT_TRUE( tmux.waitFor( "rx", "hello there" ) ) << tmux.capture( "rx" );
    EXPECT_EQ( At( tmux.row( "rx", 20 ), 2, 11 ), "hello there" );
    EXPECT_EQ( At( tmux.row( "tx", 20 ), 42, 11 ), "hello there" );
    tmux.keys( "rx", { "-l", "hi" } );
    ASSERT_TRUE( tmux.waitFor( "tx", "hi" ) );
    EXPECT_EQ( At( tmux.row( "tx", 20 ), 2, 2 ), "hi" );

    tmux.keys( "tx", { "Escape" } );
    tmux.keys( "rx", { "Escape" } );
    EXPECT_TRUE( tmux.waitFor( "tx", "Transfer aborted", 30000 ) ) << tmux.capture( "tx" );
    EXPECT_TRUE( tmux.waitFor( "rx", "Transfer aborted", 30000 ) ) << tmux.capture( "rx" );
}

} // namespace vyk::test
