#include "tmux_server.hxx"

#include "run_program.hxx"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <unistd.h>

std::string FindOnPath( const std::string & name )
{
    const char * path = std::getenv( "PATH" );
    std::stringstream folders( path ? path : "/usr/bin:/bin" );
    std::string folder;
    while ( std::getline( folders, folder, ':' ) )
    {
        const std::filesystem::path candidate = std::filesystem::path( folder ) / name;
        if ( !folder.empty() && access( candidate.c_str(), X_OK ) == 0 )
            return candidate.string();
    }
    return "";
}

std::string TmuxServer::Find() { return FindOnPath( "tmux" ); }

TmuxServer::TmuxServer() : program_( Find() )
{
    static std::atomic<int> s_servers { 0 };
    socket_ = "test-" + std::to_string( getpid() ) + "-" + std::to_string( s_servers++ );
}

TmuxServer::~TmuxServer() { tmux( { "kill-server" } ); }

bool TmuxServer::start( const std::string & name, const std::string & command, const std::string & workingDir,
                        const TmuxTerminal & terminal )
{
    if ( program_.empty() )
        return false;
    std::string environment;
    for ( const std::string & setting : terminal.env )
        environment += "export " + setting + "; ";
    ProgramRun run;
    run.args = { program_,
                 "-L",
                 socket_,
                 "-f",
                 "/dev/null",
                 "new-session",
                 "-d",
                 "-x",
                 std::to_string( terminal.columns ),
                 "-y",
                 std::to_string( terminal.rows ),
                 "-s",
                 name,
                 "cd '" + workingDir + "' && " + environment + command };
    run.env = { "TERM=xterm-256color" };
    run.timeoutSeconds = 20;
    return RunProgram( run ).exitCode == 0;
}

std::string TmuxServer::capture( const std::string & name, bool withEscapes ) const
{
    std::vector<std::string> args = { "capture-pane", "-p", "-t", name };
    if ( withEscapes )
        args.push_back( "-e" );
    return tmux( args );
}

std::string TmuxServer::row( const std::string & name, int number ) const
{
    const std::string text = capture( name );
    std::size_t start = 0;
    for ( int i = 1; i < number && start != std::string::npos; ++i )
    {
        const std::size_t end = text.find( '\n', start );
        start = end == std::string::npos ? end : end + 1;
    }
    if ( start == std::string::npos )
        return {};
    return text.substr( start, text.find( '\n', start ) - start );
}

bool TmuxServer::waitFor( const std::string & name, const std::string & text, int timeoutMs, bool withEscapes ) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds( timeoutMs );
    do
    {
        if ( capture( name, withEscapes ).find( text ) != std::string::npos )
            return true;
        std::this_thread::sleep_for( std::chrono::milliseconds( 50 ) );
    } while ( std::chrono::steady_clock::now() < deadline );
    return false;
}

void TmuxServer::keys( const std::string & name, const std::vector<std::string> & keys ) const
{
    std::vector<std::string> args = { "send-keys", "-t", name };
    args.insert( args.end(), keys.begin(), keys.end() );
    tmux( args );
}

std::string TmuxServer::display( const std::string & name, const std::string & variable ) const
{
    std::string value = tmux( { "display-message", "-p", "-t", name, "#{" + variable + "}" } );
    while ( !value.empty() && ( value.back() == '\n' || value.back() == '\r' ) )
        value.pop_back();
    return value;
}

std::string TmuxServer::tmux( const std::vector<std::string> & args ) const
{
    if ( program_.empty() )
        return "";
    ProgramRun run;
    run.args = { program_, "-L", socket_ };
    run.args.insert( run.args.end(), args.begin(), args.end() );
    run.timeoutSeconds = 20;
    return RunProgram( run ).out;
}
