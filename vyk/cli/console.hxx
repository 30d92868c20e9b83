#pragma once
// Messages on standard output, or on standard error when standard output is the serial line.
// Until that is known (after the arguments) messages are held back. Highlighted text (the PC's
// white, 0Fh) becomes bright white on a terminal and plain text elsewhere. The texts are UTF-8;
// the host writes them in the characters of the user's terminal or console.

#include "port/terminal.hxx"

#include <optional>
#include <string>
#include <string_view>

namespace vyk {

class Console
{
public:
    Console();
    void write( std::string_view text );
    void line( std::string_view text = {} );
    // Text in white, then back to the normal colour.
    void white( std::string_view text );
    void flush();
    bool isTerminal() const { return terminal_; }
    // Waits `ms` milliseconds, but only while a person may be reading a terminal.
    void readingPause( unsigned ms );
    // Chooses the stream and writes what was held back.
    void settle( bool toErrorStream );

private:
    std::optional<TerminalStream> stream_;
    bool terminal_;
    std::string held_;
};

} // namespace vyk
