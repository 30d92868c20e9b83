#pragma once
// A detached tmux server of its own (private socket) with one 100x30 pane running a command.
// Every wait is bounded, so a test fails instead of hanging.

#include <string>
#include <vector>

class TmuxSession
{
public:
    // The tmux binary on PATH, or "" when there is none.
    static std::string FindTmux();

    // Starts `command` (run by sh) in the pane, in `workingDir`, with the extra environment.
    TmuxSession( const std::string & command, const std::string & workingDir, const std::vector<std::string> & env );
    ~TmuxSession();
    TmuxSession( const TmuxSession & ) = delete;
    TmuxSession & operator=( const TmuxSession & ) = delete;

    bool Started() const { return started; }
    // The pane's text; with escapes, the colour sequences tmux uses to redraw it.
    std::string Capture( bool withEscapes = false ) const;
    // Waits (at most timeout_ms) until the captured text contains `text`.
    bool WaitFor( const std::string & text, int timeout_ms = 10000, bool withEscapes = false ) const;
    void SendKeys( const std::vector<std::string> & keys ) const;
    // A pane variable such as alternate_on or cursor_flag.
    std::string Display( const std::string & variable ) const;

private:
    std::string Tmux( const std::vector<std::string> & args ) const;

    std::string tmux;
    std::string socket;
    bool started = false;
};
