#pragma once
// Messages on standard output. Highlighted text (the PC's white, 0Fh) becomes bright white
// on a terminal and plain text elsewhere.

#include <cstdio>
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
    // From now on messages go to standard error: standard output has become the serial line.
    void moveToErrorStream();

private:
    std::FILE * stream_;
    bool terminal_;
};

} // namespace vyk
