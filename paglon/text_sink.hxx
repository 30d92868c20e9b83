#pragma once
// Where the line engine's output goes: the engine does no I/O itself.

#include <cstdint>
#include <string_view>

namespace paglon {

class TextSink
{
public:
    virtual ~TextSink() = default;
    virtual void writeLine( std::string_view text ) = 0;   // the line end is added
    virtual void writeRaw( std::string_view text ) = 0;    // no line end (a lone form feed)
};

// The fault log of bad line breaks: input line number, ": " or ":~" (approximate), text.
class FaultLog
{
public:
    virtual ~FaultLog() = default;
    virtual void addEntry( uint64_t lineNumber, std::string_view separator, std::string_view text ) = 0;
};

}
