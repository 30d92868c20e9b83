// DOS keyboard input in 80xN mode in a real terminal: vomek runs in a detached tmux session of
// its own; keys go in with send-keys. Skipped when tmux is not installed.

#include "run_program.hxx"
#include "tmux_server.hxx"

#include <gtest/gtest.h>

TEST( DosKeys, LineKeyAndExtendedKeyInputInTheMirroredScreen )
{
    if ( TmuxServer::Find().empty() )
        GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    std::string command = std::string( "'" ) + VOMEK_BINARY + "' -r:. '" + DOS_FIXTURE_DIR +
        "/DOS_KEYS.COM'; printf '\\nEXIT:%d\\n' $?; exec sleep 60";
    TmuxServer tmux;
    ASSERT_TRUE( tmux.start( "k", command, dir.path(), { 100, 30, {} } ) );
    ASSERT_TRUE( tmux.waitFor( "k", "KEYS READY", 10000 ) ) << tmux.capture( "k" );
    for ( const char * key : { "a", "b", "c", "Enter" } )
        tmux.keys( "k", { key } );
    ASSERT_TRUE( tmux.waitFor( "k", "abc", 10000 ) ) << tmux.capture( "k" );
    tmux.keys( "k", { "x" } );
    tmux.keys( "k", { "y" } );
    ASSERT_TRUE( tmux.waitFor( "k", "PRESS UP", 10000 ) ) << tmux.capture( "k" );
    tmux.keys( "k", { "Up" } );
    ASSERT_TRUE( tmux.waitFor( "k", "EXIT:", 10000 ) ) << tmux.capture( "k" );
    EXPECT_NE( std::string::npos, tmux.capture( "k" ).find( "EXIT:0" ) ) << tmux.capture( "k" );
}
