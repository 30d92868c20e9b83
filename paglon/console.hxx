#pragma once
// Messages on standard output and answers from standard input. Messages are code page 437, shown
// as the host shows text (host_console.hxx); -u changes only the files.

#include <string>
#include <string_view>

namespace paglon {

class Console
{
public:
    void line( std::string_view cp437 = {} );
    void text( std::string_view cp437 );   // no line end: prompts
    // One line of standard input without its line end; empty at the end of the input.
    std::string readAnswer();
};

}
