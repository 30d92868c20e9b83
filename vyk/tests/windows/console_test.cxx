// vyk.exe's status screen in the Windows console as a user sees it: Wine's terminal console,
// running in a tmux pane, draws the console into the pane and turns the keys typed there into
// console input. The line is a COM port whose far end never answers, so the sender waits for its
// receiver until a key ends the run.

#include "../terminal/screen_text.hxx"
#include "../terminal/slow_line.hxx"
#include "wine_vyk.hxx"

#include <memory>
#include <ostream>

namespace vyk::test {
namespace {

// Wine starts slowly on a loaded machine, even once WineTest has made the prefix.
constexpr int StartTimeoutMs = 60000;

std::string Quoted( const std::string & text ) { return "'" + text + "'"; }

class WindowsConsole : public WineTest
{
protected:
    // vyk.exe sending on COM`port` (a port of the test's own, a FOSSIL port to vyk) until the
    // pane shows `shown`; the pane shows its exit code at the end and stays.
    void StartSender( int port, const std::string & options, const std::string & shown )
    {
        if ( TmuxServer::Find().empty() || std::string_view( SOCAT ).empty() )
            GTEST_SKIP() << "tmux or socat is not installed";
        WriteFile( dir.file( "big.bin" ), RandomBytes( 1000, 1 ) );
        const std::string line = dir.file( "line" );
        socat = std::make_unique<LineProgram>(
            std::vector<std::string>{ SOCAT, "PTY,link=" + line + ",raw,echo=0", "EXEC:sleep 120" }, dir.path(),
            std::vector<std::string>{ line } );
        ASSERT_TRUE( socat->ready() ) << "socat made no pseudo terminal";
        mapping = std::make_unique<WineComPort>( port, line );
        ASSERT_TRUE( mapping->mapped() );
        const std::string command = Quoted( WINE_RUN ) + " " + Quoted( VYK_WINDOWS_BINARY ) + " -f -c" + std::to_string( port ) +
            " " + options + " sz " + Quoted( WindowsPath( dir.file( "big.bin" ) ) ) +
            "; rc=$?; printf '\\nEXIT:%d\\n' $rc; exec sleep 60";
        ASSERT_TRUE( tmux.start( Pane, command, dir.path(), WineConsole ) ) << "tmux did not start";
        ASSERT_TRUE( tmux.waitFor( Pane, shown, StartTimeoutMs ) ) << tmux.capture( Pane );
    }

    std::string Screen() const { return tmux.capture( Pane ); }

    static constexpr const char * Pane = "w";
    TempDir dir;
    std::unique_ptr<LineProgram> socat;
    std::unique_ptr<WineComPort> mapping;
    TmuxServer tmux;
};

// The same box as on a Linux terminal, in the console's colours, and no cursor.
TEST_F( WindowsConsole, ShowsTheSameBoxAsOnLinux )
{
    StartSender( 31, "", "Waiting for receiver" );
    if ( IsSkipped() || HasFatalFailure() )
        return;
    ExpectTheWaitingSenderBox( tmux, Pane );
    const std::string coloured = tmux.capture( Pane, true );
    EXPECT_NE( coloured.find( "\x1b[44m  Holvar Zmodem v1.27   COM31:38400" ), std::string::npos ) << coloured;
    EXPECT_EQ( tmux.display( Pane, "cursor_flag" ), "0" );
}

// How a run that waits for its receiver ends on a key: the user's screen is back, with the
// cursor and the closing message.
struct EndCase
{
    const char * name;
    int port;
    const char * options;
    const char * shown; // once this shows, the run waits for its receiver
    const char * key;
    const char * exitLine;
    const char * message;
};

void PrintTo( const EndCase & end, std::ostream * out ) { *out << end.name; }

class WindowsConsoleEnd : public WindowsConsole, public ::testing::WithParamInterface<EndCase>
{};

TEST_P( WindowsConsoleEnd, PutsTheUsersScreenBack )
{
    const EndCase & end = GetParam();
    StartSender( end.port, end.options, end.shown );
    if ( IsSkipped() || HasFatalFailure() )
        return;
    tmux.keys( Pane, { end.key } );
    ASSERT_TRUE( tmux.waitFor( Pane, end.exitLine ) ) << Screen();
    const std::string after = Screen();
    EXPECT_NE( after.find( end.message ), std::string::npos ) << after;
    EXPECT_EQ( after.find( "Waiting for receiver" ), std::string::npos ) << after;
    EXPECT_EQ( tmux.display( Pane, "cursor_flag" ), "1" );
}

// Ctrl-C ends vyk.exe with STATUS_CONTROL_C_EXIT, of which a Unix parent sees the low byte.
// Without the status screen (-nowin) only the logo shows while the sender waits.
INSTANTIATE_TEST_SUITE_P(
    Keys, WindowsConsoleEnd,
    ::testing::Values( EndCase{ "EscAbortsTheTransfer", 32, "", "Waiting for receiver", "Escape", "\nEXIT:1\n",
                                "Transfer aborted (Errorlevel 1)." },
                       EndCase{ "CtrlCEndsTheRunAsFailed", 33, "", "Waiting for receiver", "C-c", "\nEXIT:58\n", "" },
                       EndCase{ "EscAbortsATransferWithoutTheScreen", 34, "-nowin", "based on Holvar Zmodem v1.26 for DOS",
                                "Escape", "\nEXIT:1\n", "Transfer aborted (Errorlevel 1)." } ),
    []( const auto & param_info ) { return std::string( param_info.param.name ); } );

// Two copies of vyk.exe, each in a console of its own and on a COM port of its own, chat through
// a slow line while a file goes across: the keys typed in one console show in both.
class WindowsChat : public WineTest
{};

TEST_F( WindowsChat, BetweenTwoCopies )
{
    if ( TmuxServer::Find().empty() || std::string_view( SOCAT ).empty() )
        GTEST_SKIP() << "tmux or socat is not installed";
    TempDir dir;
    WriteFile( dir.file( "slow.bin" ), RandomBytes( 1 << 20, 2 ) );
    const std::string a = dir.file( "line-a" );
    const std::string b = dir.file( "line-b" );
    TmuxServer tmux;
    ASSERT_TRUE( StartSlowLine( tmux, dir, a, b, 20000 ) );
    const WineComPort portA( 35, a );
    const WineComPort portB( 36, b );
    ASSERT_TRUE( portA.mapped() && portB.mapped() );
    const std::string vyk = Quoted( WINE_RUN ) + " " + Quoted( VYK_WINDOWS_BINARY ) + " -q -f ";
    ASSERT_TRUE( tmux.start( "rx", Held( "mkdir in && " + vyk + "-c36 rz " + Quoted( WindowsPath( dir.file( "in" ) ) ) ),
                             dir.path(), WineConsole ) );
    ASSERT_TRUE(
        tmux.start( "tx", Held( vyk + "-c35 sz " + Quoted( WindowsPath( dir.file( "slow.bin" ) ) ) ), dir.path(), WineConsole ) );
    ExpectTheCopiesToChat( tmux, StartTimeoutMs );
}

} // namespace
} // namespace vyk::test
