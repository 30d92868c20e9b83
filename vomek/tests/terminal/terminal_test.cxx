// vomek in a real terminal: what a full-screen program draws, the keys it gets, and the terminal
// put back (main screen, cursor shown, line mode) however the run ends.

#include "run_program.hxx"
#include "tmux_session.hxx"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace
{
// Runs the program and then reports its exit status and whether the terminal's line settings
// came back unchanged, staying alive so the pane can be inspected.
std::string WrappedCommand( const std::string & options, const std::string & program )
{
    return "stty -g > stty.before; '" VOMEK_BINARY "' " + options + " '" + program +
           "'; rc=$?; stty -g > stty.after; if cmp -s stty.before stty.after; then s=same; else s=changed; fi; "
           "printf '\\nEXIT:%d STTY:%s\\n' $rc $s; exec sleep 60";
}

// The bytes C9h E1h 1Bh of the program's row 3: a box corner, beta and the glyph of ESC.
const char * const GlyphRow = "\xe2\x95\x94\xce\xb2\xe2\x86\x90";

class Terminal : public ::testing::Test
{
protected:
    void Start( const std::string & colorterm = "", const std::string & options = "", const std::string & os = "" )
    {
        if ( TmuxSession::FindTmux().empty() )
            GTEST_SKIP() << "tmux is not installed";
        session = std::make_unique<TmuxSession>( WrappedCommand( options, DOS_FIXTURE_DIR "/KBD_SCREEN.COM" ), dir.path(),
                                                 std::vector<std::string> { "COLORTERM=" + colorterm, "OS=" + os } );
        ASSERT_TRUE( session->Started() ) << "tmux did not start";
        // The glyph row is written straight into video memory last, so once it shows, the whole
        // first screen does and the program waits for keys.
        ASSERT_TRUE( session->WaitFor( GlyphRow ) ) << session->Capture();
    }

    void ExpectRestored( const std::string & exitLine )
    {
        ASSERT_TRUE( session->WaitFor( exitLine ) ) << session->Capture();
        EXPECT_EQ( "0", session->Display( "alternate_on" ) );
        EXPECT_EQ( "1", session->Display( "cursor_flag" ) );
    }

    // The vomek process: the one child of the pane's shell.
    pid_t VomekPid() const
    {
        std::string shell = session->Display( "pane_pid" );
        std::ifstream children( "/proc/" + shell + "/task/" + shell + "/children" );
        pid_t pid = 0;
        children >> pid;
        return pid;
    }

    TempDir dir;
    std::unique_ptr<TmuxSession> session;
};

TEST_F( Terminal, ProgramScreenShowsInTheAlternateScreenWithColoursAndGlyphs )
{
    Start();
    EXPECT_EQ( "1", session->Display( "alternate_on" ) );
    EXPECT_EQ( "0", session->Display( "cursor_flag" ) );   // the program hid it
    std::string coloured = session->Capture( true );
    EXPECT_NE( std::string::npos, coloured.find( "\x1b[93m\x1b[44m  VOMEK KEYS" ) ) << coloured;
    session->SendKeys( { "Escape" } );
    ExpectRestored( "EXIT:0 STTY:same" );
}

TEST_F( Terminal, TrueColourTerminalsGetThePaletteColours )
{
    Start( "truecolor" );
    std::string coloured = session->Capture( true );
    EXPECT_NE( std::string::npos, coloured.find( "38;2;255;255;0" ) ) << coloured;
    EXPECT_NE( std::string::npos, coloured.find( "48;2;0;0;128" ) ) << coloured;
    session->SendKeys( { "Escape" } );
    ExpectRestored( "EXIT:0 STTY:same" );
}

struct KeyCase
{
    const char * tmuxKey;
    const char * shown;   // scan code and character as the program prints them
};

TEST_F( Terminal, KeysReachTheProgramAsPcKeys )
{
    Start();
    const KeyCase keys[] = { { "Up", "4800" },   { "F5", "3F00" },      { "M-x", "2D00" },    { "S-F1", "5400" },
                             { "C-F1", "5E00" }, { "C-Right", "7400" }, { "a", "1E61" },      { "Enter", "1C0D" },
                             { "BSpace", "0E08" }, { "F12", "8600" },   { "DC", "5300" },     { "PPage", "4900" },
                             { "Home", "4700" },   { "Tab", "0F09" },   { "C-a", "1E01" },    { "M-F10", "7100" } };
    for ( const KeyCase & key : keys )
    {
        session->SendKeys( { key.tmuxKey } );
        EXPECT_TRUE( session->WaitFor( std::string( "key " ) + key.shown, 5000 ) ) << key.tmuxKey << "\n" << session->Capture();
    }
    // A lone Esc is told from the start of an escape sequence by the short wait after it; the
    // program ends on nothing else.
    session->SendKeys( { "Escape" } );
    ExpectRestored( "EXIT:0 STTY:same" );
}

TEST_F( Terminal, WithoutClearingTheLastScreenStaysReadable )
{
    Start( "", "-d" );
    session->SendKeys( { "Escape" } );
    ExpectRestored( "EXIT:0 STTY:same" );
    std::string text = session->Capture();
    EXPECT_NE( std::string::npos, text.find( "  VOMEK KEYS" ) ) << text;
    EXPECT_NE( std::string::npos, text.find( "done" ) ) << text;
}

TEST_F( Terminal, FatalErrorRestoresTheTerminalAndShowsTheScreenAndTheMessage )
{
    Start();
    session->SendKeys( { "q" } );
    ExpectRestored( "EXIT:1 STTY:same" );
    std::string text = session->Capture();
    EXPECT_NE( std::string::npos, text.find( "VOMEK KEYS" ) ) << text;
    EXPECT_NE( std::string::npos, text.find( "unhandled int3; exiting" ) ) << text;
}

TEST_F( Terminal, RowsBeyondASmallerTerminalAreLeftOut )
{
    Start( "", "-C:50" );   // 50 rows in a 30-row pane
    std::string text = session->Capture();
    std::string lastLine = text.substr( text.rfind( '\n', text.size() - 2 ) + 1 );
    EXPECT_EQ( 0u, lastLine.find( "LA" ) ) << text;
    session->SendKeys( { "Escape" } );
    ExpectRestored( "EXIT:0 STTY:same" );
}

TEST_F( Terminal, OneThreadModeTakesKeysToo )
{
    Start( "", "", "TEPLA" );   // this OS value selects one-thread mode: no keyboard thread
    session->SendKeys( { "F3" } );
    EXPECT_TRUE( session->WaitFor( "key 3D00", 5000 ) ) << session->Capture();
    session->SendKeys( { "C-c" } );
    ExpectRestored( "STTY:same" );
}

TEST_F( Terminal, CtrlCEndsTheProgramAndRestoresTheTerminal )
{
    Start();
    session->SendKeys( { "C-c" } );
    ExpectRestored( "STTY:same" );
}

TEST( TerminalTtyMode, ShowsCodePage437BytesAsTheirGlyphs )
{
    if ( TmuxSession::FindTmux().empty() )
        GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    TmuxSession session( WrappedCommand( "-c", DOS_FIXTURE_DIR "/VID_TTY.COM" ), dir.path(), { "LANG=C.UTF-8", "LC_ALL=" } );
    ASSERT_TRUE( session.Started() );
    ASSERT_TRUE( session.WaitFor( "EXIT:0 STTY:same" ) ) << session.Capture();
    std::string text = session.Capture();
    EXPECT_NE( std::string::npos, text.find( "Hello\n\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\nx" ) ) << text;
}

TEST( TerminalUsageError, LeavesTheTerminalAsItWas )
{
    if ( TmuxSession::FindTmux().empty() )
        GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    TmuxSession session( WrappedCommand( "-Z", DOS_FIXTURE_DIR "/KBD_SCREEN.COM" ), dir.path(), {} );
    ASSERT_TRUE( session.Started() );
    ASSERT_TRUE( session.WaitFor( "EXIT:1 STTY:same" ) ) << session.Capture();
    EXPECT_EQ( "1", session.Display( "cursor_flag" ) );
}

class TerminalSignal : public Terminal, public ::testing::WithParamInterface<int>
{
};

TEST_P( TerminalSignal, RestoresTheTerminal )
{
    Start();
    pid_t pid = VomekPid();
    ASSERT_GT( pid, 0 );
    ASSERT_EQ( 0, kill( pid, GetParam() ) );
    ExpectRestored( "EXIT:" + std::to_string( 128 + GetParam() ) + " STTY:same" );
}

INSTANTIATE_TEST_SUITE_P( Signals, TerminalSignal, ::testing::Values( SIGTERM, SIGHUP, SIGINT, SIGSEGV ),
                          []( const auto & test ) { return std::string( sigabbrev_np( test.param ) ); } );
} // namespace
