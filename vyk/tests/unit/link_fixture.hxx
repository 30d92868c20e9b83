#pragma once
// A link over a test line that records what it reports to the status screen and the chat.

#include "test_line.hxx"
#include "zmodem/link.hxx"

#include <string>
#include <vector>

namespace vyk::test {

class RecordingEvents final : public LinkEvents
{
public:
    void status( const TextPair & text, bool ) override { statuses.emplace_back( text.english ); }
    void chatCharacter( std::uint8_t c ) override { chat.push_back( static_cast<char>( c ) ); }
    std::vector<std::string> statuses;
    std::string chat;
};

struct LinkFixture
{
    explicit LinkFixture( LinkOptions options = {} ) : link( line, clock, events, options ) {}

    // What was sent so far, taken off the line.
    std::vector<std::uint8_t> takeSent()
    {
        std::vector<std::uint8_t> out;
        out.swap( line.output );
        return out;
    }

    FakeClock clock;
    TestLine line{ clock };
    RecordingEvents events;
    ZmodemLink link;
};

inline std::vector<std::uint8_t> Bytes( std::string_view s ) { return { s.begin(), s.end() }; }

} // namespace vyk::test
