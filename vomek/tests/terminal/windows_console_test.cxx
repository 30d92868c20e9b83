// vomek.exe in the Windows console as a user sees it: Wine's terminal console, running in a tmux
// pane, draws the console into the pane and turns the keys typed there into console input
// records. What Wine cannot show is left out here:
// - the user's screen after the run: Wine does not repaint the pane when the user's screen buffer
//   becomes active again (its cursor does come back);
// - rows beyond a smaller pane: Wine's terminal console draws them on the pane's last line;
// - Ctrl-Break and the console closing: Wine delivers neither event, and a POSIX signal to Wine
//   is no console event;
// - true colour: Wine picks the terminal's colour sequences itself.

#include "run_program.hxx"
#include "tmux_server.hxx"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
// The first Wine start in a fresh tree makes the prefix.
constexpr int StartTimeoutMs = 120000;

std::string Quoted( const std::string & text ) { return "'" + text + "'"; }

// The same file as Wine names it: this machine's root is drive Z:.
std::string WindowsPath( const std::string & path ) { return "Z:" + path; }

std::string SkipReason()
{
    if ( TmuxServer::Find().empty() )
        return "tmux is not installed";
    if ( FindOnPath( "wine" ).empty() )
        return "wine is not installed";
    if ( !FileExists( VOMEK_WINDOWS_BINARY ) )
        return "no " VOMEK_WINDOWS_BINARY " (make windows builds it)";
    return "";
}

// Runs `wineCommand` (what follows wine-run) and then reports its exit code, staying alive so the
// pane can be inspected.
std::string Wrapped( const std::string & wineCommand )
{
    return Quoted( WINE_RUN ) + " " + wineCommand + "; rc=$?; printf '\\nEXIT:%d\\n' $rc; exec sleep 60";
}

// vomek.exe started by Wine itself: its standard handles are the pane's console.
std::string Vomek( const std::string & options, const std::string & program, const std::string & arguments = "" )
{
    return Wrapped( Quoted( VOMEK_WINDOWS_BINARY ) + " " + options + " " + Quoted( DOS_FIXTURE_DIR "/" + program ) + " " +
                    arguments );
}

// vomek.exe started by cmd, for what a Windows user types there: a redirection of cmd's own, or a
// variable set first. A redirection of the shell's would also take the keys away, since Wine's
// terminal console reads them from the Unix standard input.
std::string VomekInCmd( const std::string & before, const std::string & options, const std::string & program,
                        const std::string & after = "" )
{
    return Wrapped( "cmd /c " +
                    Quoted( before + WindowsPath( VOMEK_WINDOWS_BINARY ) + " " + options + " " +
                            WindowsPath( DOS_FIXTURE_DIR "/" + program ) + " " + after ) );
}

// The bytes C9h E1h 1Bh of the program's row 3: a box corner, beta and the glyph of ESC.
const char * const GlyphRow = "\xe2\x95\x94\xce\xb2\xe2\x86\x90";

class WindowsConsole : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if ( std::string reason = SkipReason(); !reason.empty() )
            GTEST_SKIP() << reason;
    }

    // Runs `command` in the pane and waits for `shown`.
    void Run( const std::string & command, const std::string & shown )
    {
        ASSERT_TRUE( tmux.start( Pane, command, dir.path(), { 100, 30, {} } ) ) << "tmux did not start";
        ASSERT_TRUE( tmux.waitFor( Pane, shown, StartTimeoutMs ) ) << tmux.capture( Pane );
    }

    // The full-screen program; the glyph row is written last, so once it shows the whole first
    // screen does and the program waits for keys.
    void StartScreen( const std::string & options = "" ) { Run( Vomek( options, "KBD_SCREEN.COM" ), GlyphRow ); }

    void Type( const std::string & key ) const { tmux.keys( Pane, { key } ); }
    bool Shows( const std::string & text ) const { return tmux.waitFor( Pane, text ); }
    std::string Screen() const { return tmux.capture( Pane ); }
    std::string CursorShown() const { return tmux.display( Pane, "cursor_flag" ); }

    static constexpr const char * Pane = "w";
    TempDir dir;
    TmuxServer tmux;
};

TEST_F( WindowsConsole, ProgramScreenShowsWithColoursAndGlyphs )
{
    StartScreen();
    EXPECT_EQ( "0", CursorShown() ); // the program hid it
    std::string coloured = tmux.capture( Pane, true );
    EXPECT_NE( std::string::npos, coloured.find( "\x1b[93m\x1b[44m  VOMEK KEYS" ) ) << coloured;
    EXPECT_NE( std::string::npos, coloured.find( std::string( "\x1b[41m" ) + GlyphRow ) ) << coloured;
    Type( "Escape" );
    ASSERT_TRUE( Shows( "done\nEXIT:0" ) ) << Screen();
    EXPECT_EQ( "1", CursorShown() );
}

struct KeyCase
{
    const char * tmuxKey;
    const char * shown; // scan code and character as the program prints them
};

// Home and End are left out: Wine's terminal console does not decode tmux's sequences for them;
// nor Shift-Tab, which arrives as a 'b'.
TEST_F( WindowsConsole, KeysReachTheProgramAsPcKeys )
{
    StartScreen();
    const KeyCase keys[] = { { "Up", "4800" },    { "Down", "5000" },  { "Left", "4B00" },   { "F1", "3B00" },
                             { "F5", "3F00" },    { "F10", "4400" },   { "F11", "8500" },    { "F12", "8600" },
                             { "S-F1", "5400" },  { "C-F1", "5E00" },  { "S-F5", "5800" },   { "C-F5", "6200" },
                             { "M-F5", "6C00" },  { "M-F10", "7100" }, { "C-Left", "7300" }, { "C-Right", "7400" },
                             { "C-Up", "8D00" },  { "M-x", "2D00" },   { "M-a", "1E00" },    { "a", "1E61" },
                             { "Space", "3920" }, { "Enter", "1C0D" }, { "BSpace", "0E08" }, { "Tab", "0F09" },
                             { "C-a", "1E01" },   { "DC", "5300" },    { "IC", "5200" },     { "PPage", "4900" },
                             { "NPage", "5100" } };
    for ( const KeyCase & key : keys )
    {
        Type( key.tmuxKey );
        EXPECT_TRUE( Shows( std::string( "key " ) + key.shown ) ) << key.tmuxKey << "\n" << Screen();
    }
    Type( "Escape" );
    EXPECT_TRUE( Shows( "key 011B\ndone\nEXIT:0" ) ) << Screen();
}

// How a run of the full-screen program ends. Wine leaves the program's screen in the pane, so
// what vomek writes to the user's screen at the end shows below it.
struct EndCase
{
    const char * name;
    const char * options;
    const char * key;
    const char * exitLine;
    const char * kept;    // of the program's screen, as the pane shows it at the end
    const char * message; // the line after the screen, or nothing
};

void PrintTo( const EndCase & end, std::ostream * out ) { *out << end.name; }

class WindowsConsoleEnd : public WindowsConsole, public ::testing::WithParamInterface<EndCase>
{};

TEST_P( WindowsConsoleEnd, ShowsWhatTheUserNeeds )
{
    const EndCase & end = GetParam();
    StartScreen( end.options );
    Type( end.key );
    ASSERT_TRUE( Shows( end.exitLine ) ) << Screen();
    EXPECT_EQ( "1", CursorShown() );
    EXPECT_NE( std::string::npos, Screen().find( end.kept ) ) << Screen();
    EXPECT_NE( std::string::npos, Screen().find( end.message ) ) << Screen();
}

INSTANTIATE_TEST_SUITE_P( Cases, WindowsConsoleEnd,
                          ::testing::Values( EndCase { "WithoutClearingTheLastScreenStaysReadable", "-d", "Escape", "EXIT:0",
                                                       "done\n  VOMEK KEYS", "" },
                                             EndCase { "FatalErrorShowsTheScreenAndTheMessage", "", "q", "EXIT:1",
                                                       "key 1071\n  VOMEK KEYS", "fatal error: execution reached 0:0" },
                                             EndCase { "CtrlCEndsTheProgram", "", "C-c", "\nEXIT:", "VOMEK KEYS", "" } ),
                          []( const auto & test ) { return std::string( test.param.name ); } );

TEST_F( WindowsConsole, TtyModeShowsCodePage437BytesAsTheirGlyphs )
{
    Run( Vomek( "-c", "VID_TTY.COM" ), "EXIT:0" );
    EXPECT_NE( std::string::npos, Screen().find( "Hello\n\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\nx" ) ) << Screen();
}

TEST_F( WindowsConsole, UsageErrorLeavesTheConsoleAsItWas )
{
    Run( Vomek( "-Z", "KBD_SCREEN.COM" ), "EXIT:1" );
    EXPECT_EQ( "1", CursorShown() );
}

// A Ctrl-C typed while the program runs raises int 23h once, and the program's exit code counts
// the calls.
TEST_F( WindowsConsole, CtrlCOutsideAConsoleReadRaisesInt23hOnce )
{
    Run( Vomek( "-c", "KBD_CTRLC.COM" ), "ready" );
    Type( "C-c" );
    ASSERT_TRUE( Shows( "seen" ) ) << Screen();
    Type( "x" );
    EXPECT_TRUE( Shows( "EXIT:1" ) ) << Screen();
}

// Redirected input that runs out leaves the console to give the keys.
TEST_F( WindowsConsole, KeysFollowRedirectedInputOnceItEnds )
{
    WriteFile( dir.file( "in.txt" ), "a" );
    Run( VomekInCmd( "", "-c", "KBD_DOS_WAIT.COM", "< in.txt" ), "a61" ); // the key from the file, echoed
    Type( "y" );
    // A key typed before vomek has taken the console over may be echoed by Wine's console first.
    EXPECT_TRUE( Shows( "79\nEXIT:0" ) ) << Screen();
}

// While a program polls DOS for a key and the host idles, its timer ticks and the key typed
// still reach it.
TEST_F( WindowsConsole, TicksAndTheKeyReachAProgramThatPollsDos )
{
    Run( Vomek( "-t -c", "POLL_IDLE.COM", "t" ), "ready" );
    Type( "x" );
    ASSERT_TRUE( Shows( "EXIT:120" ) ) << Screen();
    EXPECT_NE( std::string::npos, ReadFile( dir.file( "vomek.log" ) ).find( "  sleeping in SleepAndScheduleInterruptCheck" ) );
}

// Wine sets OS itself: cmd sets the value that selects one-thread mode (no keyboard thread).
TEST_F( WindowsConsole, OneThreadModeTakesKeysToo )
{
    Run( VomekInCmd( "set OS=TEPLA&& ", "", "KBD_SCREEN.COM" ), GlyphRow );
    Type( "F3" );
    EXPECT_TRUE( Shows( "key 3D00" ) ) << Screen();
    Type( "Escape" );
    EXPECT_TRUE( Shows( "EXIT:0" ) ) << Screen();
}
} // namespace
