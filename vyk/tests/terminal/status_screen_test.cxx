// The status screen and the chat as a person sees them: vyk in a real terminal (tmux).

#include "../integration/transfer_runner.hxx"
#include "screen_text.hxx"
#include "slow_line.hxx"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace vyk::test {
namespace {

TEST( StatusScreen, ShowsTheBoxAndGoesAwayOnEsc )
{
    if ( TmuxServer::Find().empty() )
        GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    WriteFile( dir.file( "big.bin" ), RandomBytes( 1000, 1 ) );
    TmuxServer tmux;
    // The line is a pipe nobody answers on: the sender waits for its receiver.
    ASSERT_TRUE( tmux.start(
        "s", Held( std::string( "echo before; sleep 60 | VYK_COM2=- " ) + VYK_BINARY + " -q sz big.bin >/dev/null" ), dir.path() ) );
    ASSERT_TRUE( tmux.waitFor( "s", "Waiting for receiver" ) ) << tmux.capture( "s" );
    EXPECT_EQ( tmux.display( "s", "alternate_on" ), "1" );
    ExpectTheWaitingSenderBox( tmux, "s" );

    tmux.keys( "s", { "Escape" } );
    ASSERT_TRUE( tmux.waitFor( "s", "Transfer aborted (Errorlevel 1)." ) ) << tmux.capture( "s" );
    EXPECT_EQ( tmux.display( "s", "alternate_on" ), "0" );
    EXPECT_NE( tmux.capture( "s" ).find( "before" ), std::string::npos );
}

TEST( StatusScreen, CtrlCPutsTheTerminalBack )
{
    if ( TmuxServer::Find().empty() )
        GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    WriteFile( dir.file( "x.bin" ), "x" );
    TmuxServer tmux;
    // The shell outlives the Ctrl-C (a trap with a command is not inherited) to tell what became of vyk.
    ASSERT_TRUE( tmux.start(
        "s", Held( std::string( "trap true INT; sleep 60 | VYK_COM2=- " ) + VYK_BINARY + " -q sz x.bin >/dev/null; echo exit=$?" ),
        dir.path() ) );
    ASSERT_TRUE( tmux.waitFor( "s", "Waiting for receiver" ) ) << tmux.capture( "s" );
    tmux.keys( "s", { "C-c" } );
    ASSERT_TRUE( tmux.waitFor( "s", "exit=130" ) ) << tmux.capture( "s" );
    EXPECT_EQ( tmux.display( "s", "alternate_on" ), "0" );
    EXPECT_EQ( tmux.display( "s", "cursor_flag" ), "1" );
}

// Two copies chat through a slow line of two pseudo terminals while a file goes across.
TEST( StatusScreen, ChatBetweenTwoCopies )
{
    if ( TmuxServer::Find().empty() || std::string_view( SOCAT ).empty() )
        GTEST_SKIP() << "tmux or socat is not installed";
    TempDir dir;
    WriteFile( dir.file( "slow.bin" ), RandomBytes( 1 << 20, 2 ) );
    const std::string a = dir.file( "line-a" );
    const std::string b = dir.file( "line-b" );
    TmuxServer tmux;
    ASSERT_TRUE( StartSlowLine( tmux, dir, a, b, 20000 ) );
    ASSERT_TRUE( tmux.start( "rx", Held( "mkdir in && VYK_COM2=" + b + " " + VYK_BINARY + " -q rz in" ), dir.path() ) );
    ASSERT_TRUE( tmux.start( "tx", Held( "VYK_COM2=" + a + " " + VYK_BINARY + " -q sz slow.bin" ), dir.path() ) );
    ExpectTheCopiesToChat( tmux, 15000 );
}

} // namespace
} // namespace vyk::test

namespace vyk::test {
namespace {

// Ctrl-S on the receiving side skips the file being received; the batch goes on.
TEST( Keyboard, CtrlSSkipsTheFileBeingReceived )
{
    if ( TmuxServer::Find().empty() || std::string_view( SOCAT ).empty() )
        GTEST_SKIP() << "tmux or socat is not installed";
    TempDir dir;
    WriteFile( dir.file( "first.bin" ), RandomBytes( 400000, 3 ) );
    WriteFile( dir.file( "second.txt" ), "second" );
    const std::string a = dir.file( "line-a" );
    const std::string b = dir.file( "line-b" );
    TmuxServer tmux;
    ASSERT_TRUE( StartSlowLine( tmux, dir, a, b, 40000 ) );
    ASSERT_TRUE( tmux.start( "rx",
                             Held( "mkdir in && VYK_COM2=" + b + " " + VYK_BINARY + " -q -nowin -lz" + dir.file( "vyk.log" ) +
                                   " rz in && echo finished" ),
                             dir.path() ) );
    ASSERT_TRUE( tmux.start( "tx", Held( "VYK_COM2=" + a + " " + VYK_BINARY + " -q -nowin sz first.bin second.txt" ), dir.path() ) );
    const std::string partial = dir.file( "in/FIRST.BIN" );
    for ( int i = 0; i < 300 && !( std::filesystem::exists( partial ) && std::filesystem::file_size( partial ) > 20000 ); ++i )
        std::this_thread::sleep_for( std::chrono::milliseconds( 50 ) );
    tmux.keys( "rx", { "C-s" } );
    ASSERT_TRUE( tmux.waitFor( "rx", "finished", 30000 ) ) << tmux.capture( "rx" );
    EXPECT_EQ( ReadFile( dir.file( "in/SECOND.TXT" ) ), "second" );
    EXPECT_LT( std::filesystem::file_size( partial ), 400000u );
    const std::string log = ReadFile( dir.file( "vyk.log" ) );
    EXPECT_EQ( log.substr( 0, 2 ), "S " ) << log;
    EXPECT_NE( log.find( "\nZ " ), std::string::npos ) << log;
}

} // namespace
} // namespace vyk::test
