// Text filters started at a terminal and fed by typing, in a tmux pane: they read the console
// with int 21h 3Fh until a read gives nothing, which a line that begins with Ctrl-Z does.

#include "dos_root.hxx"
#include "tmux_server.hxx"

#include <chrono>
#include <thread>

namespace
{
// The run's exit status follows the program's last output on a line of its own.
std::string ReportedCommand( const std::string & programAndArguments )
{
    return "'" VOMEK_BINARY "' -t -c -r:. " + programAndArguments + "; printf '\\nEXIT:%d\\n' $?; exec sleep 60";
}

// vomek switches the terminal to single keys before it opens its trace log; a key typed before
// that would meet the terminal's own line editing.
bool WaitForTraceLog( const RealDosRoot & root )
{
    for ( int i = 0; i < 500; i++ )
    {
        if ( FileExists( root.Host( "vomek.log" ) ) && !ReadFile( root.Host( "vomek.log" ) ).empty() )
            return true;
        std::this_thread::sleep_for( std::chrono::milliseconds( 20 ) );
    }
    return false;
}
} // namespace

TEST( RealTypedInput, FiltersEndAtALineThatBeginsWithCtrlZ )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    if ( TmuxServer::Find().empty() )
        GTEST_SKIP() << "tmux is not installed";
    // The typed lines are echoed, each followed by what the program writes at once; SORT writes
    // only at the end, without a line end after its last line.
    struct Case
    {
        const char * program;
        const char * arguments;
        const char * screen;
    };
    const Case cases[] = {
        { "SORT.EXE", "", "pear\napple\n\napple\npear\nEXIT:" },
        { "FIND.EXE", " '\"ap\"'", "pear\napple\napple\n\n\nEXIT:0" },
        { "MORE.COM", "", "\npear\npear\napple\napple\n\n\nEXIT:0" }, // MORE starts a line first
    };
    for ( const Case & c : cases )
    {
        RealDosRoot root;
        root.Install( "msdos-2.0", c.program, c.program );
        TmuxServer tmux;
        ASSERT_TRUE(
            tmux.start( "t", ReportedCommand( c.program + std::string( c.arguments ) ), root.Host( "" ), { 100, 30, {} } ) );
        ASSERT_TRUE( WaitForTraceLog( root ) ) << c.program << "\n" << tmux.capture( "t" );
        tmux.keys( "t", { "pear", "Enter", "apple", "Enter" } );
        ASSERT_TRUE( tmux.waitFor( "t", "apple" ) ) << c.program << "\n" << tmux.capture( "t" );
        tmux.keys( "t", { "C-z", "Enter" } );
        EXPECT_TRUE( tmux.waitFor( "t", "EXIT:", 10000 ) ) << c.program << " did not end\n" << tmux.capture( "t" );
        EXPECT_EQ( 0u, tmux.capture( "t" ).find( c.screen ) ) << c.program << "\n" << tmux.capture( "t" );
    }
}
