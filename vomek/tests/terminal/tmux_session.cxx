#include "tmux_session.hxx"

#include "run_program.hxx"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <unistd.h>

std::string TmuxSession::FindTmux()
{
    const char * path = getenv( "PATH" );
    std::stringstream folders( path ? path : "/usr/bin:/bin" );
    std::string folder;
    while ( std::getline( folders, folder, ':' ) )
    {
        std::filesystem::path candidate = std::filesystem::path( folder ) / "tmux";
        if ( !folder.empty() && 0 == access( candidate.c_str(), X_OK ) )
            return candidate.string();
    }
    return "";
}

TmuxSession::TmuxSession( const std::string & command, const std::string & workingDir, const std::vector<std::string> & env )
    : tmux( FindTmux() ), socket( "vomek-test-" + std::to_string( getpid() ) )
{
    if ( tmux.empty() )
        return;
    std::string environment;
    for ( const std::string & setting : env )
        environment += "export " + setting + "; ";
    std::string shellCommand = "cd '" + workingDir + "' && " + environment + command;
    ProgramResult r = RunProgram( { { tmux, "-L", socket, "-f", "/dev/null", "new-session", "-d", "-x", "100", "-y", "30", "-s",
                                      "t", shellCommand },
                                    "",
                                    "",
                                    { "TERM=xterm-256color" },
                                    20 } );
    started = 0 == r.exitCode;
}

TmuxSession::~TmuxSession()
{
    if ( started )
        Tmux( { "kill-server" } );
}

std::string TmuxSession::Tmux( const std::vector<std::string> & args ) const
{
    std::vector<std::string> all { tmux, "-L", socket };
    all.insert( all.end(), args.begin(), args.end() );
    return RunProgram( { all, "", "", {}, 20 } ).out;
}

std::string TmuxSession::Capture( bool withEscapes ) const
{
    return withEscapes ? Tmux( { "capture-pane", "-p", "-e", "-t", "t" } ) : Tmux( { "capture-pane", "-p", "-t", "t" } );
}

bool TmuxSession::WaitFor( const std::string & text, int timeout_ms, bool withEscapes ) const
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds( timeout_ms );
    do
    {
        if ( std::string::npos != Capture( withEscapes ).find( text ) )
            return true;
        std::this_thread::sleep_for( std::chrono::milliseconds( 50 ) );
    } while ( std::chrono::steady_clock::now() < deadline );
    return false;
}

void TmuxSession::SendKeys( const std::vector<std::string> & keys ) const
{
    std::vector<std::string> args { "send-keys", "-t", "t" };
    args.insert( args.end(), keys.begin(), keys.end() );
    Tmux( args );
}

std::string TmuxSession::Display( const std::string & variable ) const
{
    std::string value = Tmux( { "display-message", "-p", "-t", "t", "#{" + variable + "}" } );
    while ( !value.empty() && ( '\n' == value.back() || '\r' == value.back() ) )
        value.pop_back();
    return value;
}
