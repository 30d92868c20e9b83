// DOS keyboard input in 80xN mode in a real terminal: vomek runs in a detached tmux session of
// its own; keys go in with send-keys. Skipped when tmux is not installed.

#include "run_program.hxx"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace
{
std::string FindTmux()
{
    const char * path = getenv( "PATH" );
    std::stringstream folders( path ? path : "/usr/bin:/bin" );
    std::string folder;
    while ( std::getline( folders, folder, ':' ) )
    {
        std::filesystem::path candidate = std::filesystem::path( folder ) / "tmux";
        if ( !folder.empty() && std::filesystem::exists( candidate ) )
            return candidate.string();
    }
    return "";
}

class TmuxPane
{
public:
    explicit TmuxPane( const std::string & command, const std::string & workingDir )
        : socket( workingDir + "/tmux.sock" )
    {
        started = 0 == Tmux( { "new-session", "-d", "-x", "100", "-y", "30", "-c", workingDir, command } ).exitCode;
    }
    ~TmuxPane() { Tmux( { "kill-server" } ); }
    bool Started() const { return started; }
    std::string Capture() const { return Tmux( { "capture-pane", "-p" } ).out; }
    bool WaitFor( const std::string & text ) const
    {
        for ( int i = 0; i < 200; i++ )
        {
            if ( std::string::npos != Capture().find( text ) )
                return true;
            std::this_thread::sleep_for( std::chrono::milliseconds( 50 ) );
        }
        return false;
    }
    void Keys( const std::string & key ) const { Tmux( { "send-keys", key } ); }

private:
    ProgramResult Tmux( std::vector<std::string> args ) const
    {
        args.insert( args.begin(), { FindTmux(), "-S", socket, "-f", "/dev/null" } );
        ProgramRun run;
        run.args = args;
        run.timeoutSeconds = 20;
        return RunProgram( run );
    }
    std::string socket;
    bool started = false;
};
} // namespace

TEST( DosKeys, LineKeyAndExtendedKeyInputInTheMirroredScreen )
{
    if ( FindTmux().empty() )
        GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    std::string command = std::string( "'" ) + VOMEK_BINARY + "' -r:. '" + DOS_FIXTURE_DIR +
                          "/DOS_KEYS.COM'; printf '\\nEXIT:%d\\n' $?; exec sleep 60";
    TmuxPane pane( command, dir.path() );
    ASSERT_TRUE( pane.Started() );
    ASSERT_TRUE( pane.WaitFor( "KEYS READY" ) ) << pane.Capture();
    for ( const char * key : { "a", "b", "c", "Enter" } )
        pane.Keys( key );
    ASSERT_TRUE( pane.WaitFor( "abc" ) ) << pane.Capture();
    pane.Keys( "x" );
    pane.Keys( "y" );
    ASSERT_TRUE( pane.WaitFor( "PRESS UP" ) ) << pane.Capture();
    pane.Keys( "Up" );
    ASSERT_TRUE( pane.WaitFor( "EXIT:" ) ) << pane.Capture();
    EXPECT_NE( std::string::npos, pane.Capture().find( "EXIT:0" ) ) << pane.Capture();
}
