#pragma once
// Messages on standard output, or on standard error when standard output is the serial line.
// Until that is known (after the arguments) messages are held back. Highlighted text (the PC's
// white, 0Fh) becomes bright white on a terminal and plain text elsewhere. The texts are UTF-8;
// they are written as code page 437 when the locale is not UTF-8.

#include <cstdio>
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
    std::FILE * stream_ = nullptr;
    bool terminal_;
    bool utf8_;
    std::string held_;
};

} // namespace vyk
