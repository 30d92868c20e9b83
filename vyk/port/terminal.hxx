#pragma once
// The controlling terminal as far as the command line needs it.

namespace vyk {

enum class TerminalStream
{
    Output,
    Error
};

bool IsTerminal( TerminalStream stream );

// Waits for one key on standard input (a key that sends a sequence counts once). False when
// the key was Ctrl-C.
bool ReadKeyPress();

} // namespace vyk
