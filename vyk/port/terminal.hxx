#pragma once
// Standard output and standard error as far as the command line needs them: whether a person
// reads them, and writing text there in the characters that reader's terminal or console shows.

#include <string_view>

namespace vyk {

enum class TerminalStream
{
    Output,
    Error
};

// A terminal, or a console that takes colour sequences.
bool IsTerminal( TerminalStream stream );
// Writes UTF-8 text for people: as UTF-8 or code page 437 on POSIX, as the locale says; on
// Windows in the console's own characters (to a console as Unicode, elsewhere in its output
// code page).
void WriteText( TerminalStream stream, std::string_view utf8 );
void FlushText( TerminalStream stream );

// Waits for one key on standard input (a key that sends a sequence counts once). False when
// the key was Ctrl-C.
bool ReadKeyPress();

} // namespace vyk
