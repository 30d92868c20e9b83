#pragma once
// Real terminals for full-screen tests: commands in detached sessions of a private tmux server,
// keys sent with send-keys, the screen read back with capture-pane. Every wait is bounded, so
// a test fails instead of hanging.

#include <string>
#include <vector>

// `name` as found on PATH; empty when it is not there.
std::string FindOnPath( const std::string & name );

// The terminal a session's command runs in.
struct TmuxTerminal
{
    int columns = 80;
    int rows = 25;
    std::vector<std::string> env; // NAME=value settings for the command
};

class TmuxServer
{
public:
    // tmux as found on PATH; empty when it is not installed (tests then skip).
    static std::string Find();

    TmuxServer();
    ~TmuxServer();
    TmuxServer( const TmuxServer & ) = delete;
    TmuxServer & operator=( const TmuxServer & ) = delete;

    // Starts `command` (run by sh in `workingDir`) in a new session `name`. The session ends
    // with the command: a command whose last screen matters ends by waiting (sleep).
    bool start( const std::string & name, const std::string & command, const std::string & workingDir,
                const TmuxTerminal & terminal = {} );
    std::string capture( const std::string & name, bool withEscapes = false ) const;
    // The pane's row `number`, counted from 1.
    std::string row( const std::string & name, int number ) const;
    bool waitFor( const std::string & name, const std::string & text, int timeoutMs = 15000, bool withEscapes = false ) const;
    void keys( const std::string & name, const std::vector<std::string> & keys ) const;
    // A tmux format variable of the pane, such as alternate_on or cursor_flag.
    std::string display( const std::string & name, const std::string & variable ) const;

private:
    std::string tmux( const std::vector<std::string> & args ) const;

    std::string program_;
    std::string socket_;
};
