// vomek in a real terminal: what a full-screen program draws, the keys it gets, and the terminal
// put back (main screen, cursor shown, line mode) however the run ends.

#include "run_program.hxx"
#include "tmux_server.hxx"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace
{
// Runs the program (with `after`: its arguments, or a redirection) and then reports its exit
// status and whether the terminal's line settings came back unchanged, staying alive so the
// pane can be inspected.
std::string WrappedCommand( const std::string & options, const std::string & program, const std::string & after = "" )
{
    return "stty -g > stty.before; '" VOMEK_BINARY "' " + options + " '" + program + "' " + after +
        "; rc=$?; stty -g > stty.after; if cmp -s stty.before stty.after; then s=same; else s=changed; fi; "
        "printf '\\nEXIT:%d STTY:%s\\n' $rc $s; exec sleep 60";
}

// The bytes C9h E1h 1Bh of the program's row 3: a box corner, beta and the glyph of ESC.
const char * const GlyphRow = "\xe2\x95\x94\xce\xb2\xe2\x86\x90";

class Terminal : public ::testing::Test
{
protected:
    void Start( const std::string & colorterm = "", const std::string & options = "", const std::string & os = "" )
    {
        if ( TmuxServer::Find().empty() )
            GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE( tmux.start( Pane, WrappedCommand( options, DOS_FIXTURE_DIR "/KBD_SCREEN.COM" ), dir.path(),
                                 { 100, 30, { "COLORTERM=" + colorterm, "OS=" + os } } ) )
            << "tmux did not start";
        // The glyph row is written straight into video memory last, so once it shows, the whole
        // first screen does and the program waits for keys.
        ASSERT_TRUE( tmux.waitFor( Pane, GlyphRow ) ) << tmux.capture( Pane );
    }

    void ExpectRestored( const std::string & exitLine )
    {
        ASSERT_TRUE( tmux.waitFor( Pane, exitLine ) ) << tmux.capture( Pane );
        EXPECT_EQ( "0", tmux.display( Pane, "alternate_on" ) );
        EXPECT_EQ( "1", tmux.display( Pane, "cursor_flag" ) );
    }

    // The vomek process: the one child of the pane's shell.
    pid_t VomekPid() const
    {
        std::string shell = tmux.display( Pane, "pane_pid" );
        std::ifstream children( "/proc/" + shell + "/task/" + shell + "/children" );
        pid_t pid = 0;
        children >> pid;
        return pid;
    }

    static constexpr const char * Pane = "t";
    TempDir dir;
    TmuxServer tmux;
};

TEST_F( Terminal, ProgramScreenShowsInTheAlternateScreenWithColoursAndGlyphs )
{
    Start();
    EXPECT_EQ( "1", tmux.display( Pane, "alternate_on" ) );
    EXPECT_EQ( "0", tmux.display( Pane, "cursor_flag" ) ); // the program hid it
    std::string coloured = tmux.capture( Pane, true );
    EXPECT_NE( std::string::npos, coloured.find( "\x1b[93m\x1b[44m  VOMEK KEYS" ) ) << coloured;
    tmux.keys( Pane, { "Escape" } );
    ExpectRestored( "EXIT:0 STTY:same" );
}

TEST_F( Terminal, TrueColourTerminalsGetThePaletteColours )
{
    Start( "truecolor" );
    std::string coloured = tmux.capture( Pane, true );
    EXPECT_NE( std::string::npos, coloured.find( "38;2;255;255;0" ) ) << coloured;
    EXPECT_NE( std::string::npos, coloured.find( "48;2;0;0;128" ) ) << coloured;
    tmux.keys( Pane, { "Escape" } );
    ExpectRestored( "EXIT:0 STTY:same" );
}

struct KeyCase
{
    const char * tmuxKey;
    const char * shown; // scan code and character as the program prints them
};

TEST_F( Terminal, KeysReachTheProgramAsPcKeys )
{
    Start();
    const KeyCase keys[] = { { "Up", "4800" },     { "F5", "3F00" },      { "M-x", "2D00" }, { "S-F1", "5400" },
                             { "C-F1", "5E00" },   { "C-Right", "7400" }, { "a", "1E61" },   { "Enter", "1C0D" },
                             { "BSpace", "0E08" }, { "F12", "8600" },     { "DC", "5300" },  { "PPage", "4900" },
                             { "Home", "4700" },   { "Tab", "0F09" },     { "C-a", "1E01" }, { "M-F10", "7100" } };
    for ( const KeyCase & key : keys )
    {
        tmux.keys( Pane, { key.tmuxKey } );
        EXPECT_TRUE( tmux.waitFor( Pane, std::string( "key " ) + key.shown, 5000 ) ) << key.tmuxKey << "\n"
                                                                                     << tmux.capture( Pane );
    }
    // A lone Esc is told from the start of an escape sequence by the short wait after it; the
    // program ends on nothing else.
    tmux.keys( Pane, { "Escape" } );
    ExpectRestored( "EXIT:0 STTY:same" );
}

TEST_F( Terminal, WithoutClearingTheLastScreenStaysReadable )
{
    Start( "", "-d" );
    tmux.keys( Pane, { "Escape" } );
    ExpectRestored( "EXIT:0 STTY:same" );
    std::string text = tmux.capture( Pane );
    EXPECT_NE( std::string::npos, text.find( "  VOMEK KEYS" ) ) << text;
    EXPECT_NE( std::string::npos, text.find( "done" ) ) << text;
}

TEST_F( Terminal, FatalErrorRestoresTheTerminalAndShowsTheScreenAndTheMessage )
{
    Start();
    tmux.keys( Pane, { "q" } );
    ExpectRestored( "EXIT:1 STTY:same" );
    std::string text = tmux.capture( Pane );
    EXPECT_NE( std::string::npos, text.find( "VOMEK KEYS" ) ) << text;
    EXPECT_NE( std::string::npos, text.find( "fatal error: execution reached 0:0" ) ) << text;
}

TEST_F( Terminal, RowsBeyondASmallerTerminalAreLeftOut )
{
    Start( "", "-C:50" ); // 50 rows in a 30-row pane
    std::string text = tmux.capture( Pane );
    std::string lastLine = text.substr( text.rfind( '\n', text.size() - 2 ) + 1 );
    EXPECT_EQ( 0u, lastLine.find( "LA" ) ) << text;
    tmux.keys( Pane, { "Escape" } );
    ExpectRestored( "EXIT:0 STTY:same" );
}

TEST_F( Terminal, OneThreadModeTakesKeysToo )
{
    Start( "", "", "TEPLA" ); // this OS value selects one-thread mode: no keyboard thread
    tmux.keys( Pane, { "F3" } );
    EXPECT_TRUE( tmux.waitFor( Pane, "key 3D00", 5000 ) ) << tmux.capture( Pane );
    tmux.keys( Pane, { "C-c" } );
    ExpectRestored( "STTY:same" );
}

TEST_F( Terminal, CtrlCEndsTheProgramAndRestoresTheTerminal )
{
    Start();
    tmux.keys( Pane, { "C-c" } );
    ExpectRestored( "STTY:same" );
}

TEST( TerminalTtyMode, ShowsCodePage437BytesAsTheirGlyphs )
{
    if ( TmuxServer::Find().empty() )
        GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    TmuxServer tmux;
    ASSERT_TRUE( tmux.start( "t", WrappedCommand( "-c", DOS_FIXTURE_DIR "/VID_TTY.COM" ), dir.path(),
                             { 100, 30, { "LANG=C.UTF-8", "LC_ALL=" } } ) );
    ASSERT_TRUE( tmux.waitFor( "t", "EXIT:0 STTY:same" ) ) << tmux.capture( "t" );
    std::string text = tmux.capture( "t" );
    EXPECT_NE( std::string::npos, text.find( "Hello\n\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\nx" ) ) << text;
}

TEST( TerminalUsageError, LeavesTheTerminalAsItWas )
{
    if ( TmuxServer::Find().empty() )
        GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    TmuxServer tmux;
    ASSERT_TRUE( tmux.start( "t", WrappedCommand( "-Z", DOS_FIXTURE_DIR "/KBD_SCREEN.COM" ), dir.path(), { 100, 30, {} } ) );
    ASSERT_TRUE( tmux.waitFor( "t", "EXIT:1 STTY:same" ) ) << tmux.capture( "t" );
    EXPECT_EQ( "1", tmux.display( "t", "cursor_flag" ) );
}

// Redirected input that runs out leaves the terminal to give the keys, in its raw mode.
TEST( TerminalAfterRedirectedInput, GivesTheKeysOnceTheInputEnds )
{
    if ( TmuxServer::Find().empty() )
        GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    WriteFile( dir.file( "in.txt" ), "a" );
    TmuxServer tmux;
    ASSERT_TRUE(
        tmux.start( "t", WrappedCommand( "-c", DOS_FIXTURE_DIR "/KBD_DOS_WAIT.COM", "< in.txt" ), dir.path(), { 100, 30, {} } ) );
    ASSERT_TRUE( tmux.waitFor( "t", "a61" ) ) << tmux.capture( "t" ); // the key from the file, echoed
    tmux.keys( "t", { "y" } );
    ASSERT_TRUE( tmux.waitFor( "t", "EXIT:0 STTY:same" ) ) << tmux.capture( "t" );
    EXPECT_NE( std::string::npos, tmux.capture( "t" ).find( "a6179" ) ) << tmux.capture( "t" );
}

// While a program polls DOS for a key and the host idles, its timer ticks and the key typed
// still reach it.
TEST( TerminalPolling, TicksAndTheKeyReachAProgramThatPollsDos )
{
    if ( TmuxServer::Find().empty() )
        GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    TmuxServer tmux;
    ASSERT_TRUE( tmux.start( "t", WrappedCommand( "-t -c", DOS_FIXTURE_DIR "/POLL_IDLE.COM", "t" ), dir.path(), { 100, 30, {} } ) );
    ASSERT_TRUE( tmux.waitFor( "t", "ready" ) ) << "three ticks while polling\n" << tmux.capture( "t" );
    tmux.keys( "t", { "x" } );
    ASSERT_TRUE( tmux.waitFor( "t", "EXIT:120 STTY:same" ) ) << tmux.capture( "t" );
    EXPECT_NE( std::string::npos, ReadFile( dir.file( "vomek.log" ) ).find( "  sleeping in SleepAndScheduleInterruptCheck" ) );
}

// A Ctrl-C typed while the program runs raises int 23h at once; it is not left over as a 03h key
// for the next console read to raise a second time.
TEST( TerminalCtrlC, OutsideAConsoleReadRaisesInt23hOnce )
{
    if ( TmuxServer::Find().empty() )
        GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    TmuxServer tmux;
    ASSERT_TRUE( tmux.start( "t", WrappedCommand( "-c", DOS_FIXTURE_DIR "/KBD_CTRLC.COM" ), dir.path(), { 100, 30, {} } ) );
    ASSERT_TRUE( tmux.waitFor( "t", "ready" ) ) << tmux.capture( "t" );
    tmux.keys( "t", { "C-c" } );
    ASSERT_TRUE( tmux.waitFor( "t", "seen" ) ) << tmux.capture( "t" );
    tmux.keys( "t", { "x" } );
    EXPECT_TRUE( tmux.waitFor( "t", "EXIT:1 STTY:same" ) ) << "int 23h calls in the exit code\n" << tmux.capture( "t" );
}

class TerminalSignal : public Terminal, public ::testing::WithParamInterface<int>
{};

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
