#pragma once
// Commands in detached tmux sessions of a private server, each an 80x25 terminal. Every wait
// is bounded, so a test fails instead of hanging.

#include "run_program.hxx"

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vyk::test {

class TmuxServer
{
public:
    TmuxServer() : socket_( "vyk-test-" + std::to_string( getpid() ) ) {}
    ~TmuxServer() { tmux( { "kill-server" } ); }
    TmuxServer( const TmuxServer & ) = delete;
    TmuxServer & operator=( const TmuxServer & ) = delete;

    // Starts `command` (run by sh) in a new session named `name`.
    bool start( const std::string & name, const std::string & command, const std::string & workingDir )
    {
        ProgramRun run;
        run.args = { TMUX, "-L", socket_, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-s", name,
                     "cd '" + workingDir + "' && " + command + "; sleep 30" };
        run.env = { "TERM=xterm-256color" };
        run.timeoutSeconds = 20;
        return RunProgram( run ).exitCode == 0;
    }
    std::string capture( const std::string & name, bool withEscapes = false ) const
    {
        std::vector<std::string> args = { "capture-pane", "-p", "-t", name };
        if ( withEscapes )
            args.push_back( "-e" );
        return tmux( args );
    }
    // The pane's rows, counted from 1.
    std::string row( const std::string & name, int number ) const
    {
        const std::string text = capture( name );
        std::size_t start = 0;
        for ( int i = 1; i < number && start != std::string::npos; ++i )
            start = text.find( '\n', start ) == std::string::npos ? std::string::npos : text.find( '\n', start ) + 1;
        if ( start == std::string::npos )
            return {};
        return text.substr( start, text.find( '\n', start ) - start );
    }
    bool waitFor( const std::string & name, const std::string & text, int timeoutMs = 15000 ) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds( timeoutMs );
        do
        {
            if ( capture( name ).find( text ) != std::string::npos )
                return true;
            std::this_thread::sleep_for( std::chrono::milliseconds( 50 ) );
        } while ( std::chrono::steady_clock::now() < deadline );
        return false;
    }
    void keys( const std::string & name, const std::vector<std::string> & keys ) const
    {
        std::vector<std::string> args = { "send-keys", "-t", name };
        args.insert( args.end(), keys.begin(), keys.end() );
        tmux( args );
    }
    std::string display( const std::string & name, const std::string & variable ) const
    {
        std::string value = tmux( { "display-message", "-p", "-t", name, "#{" + variable + "}" } );
        while ( !value.empty() && value.back() == '\n' )
            value.pop_back();
        return value;
    }

private:
    std::string tmux( const std::vector<std::string> & args ) const
    {
        ProgramRun run;
        run.args = { TMUX, "-L", socket_ };
        run.args.insert( run.args.end(), args.begin(), args.end() );
        run.timeoutSeconds = 20;
        return RunProgram( run ).out;
    }

    std::string socket_;
};

} // namespace vyk::test
