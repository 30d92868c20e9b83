#pragma once
// The status screen and the keyboard on the controlling terminal.

#include "port/controlling_terminal.hxx"
#include "screen/transfer_status.hxx"

#include <chrono>
#include <deque>

namespace vyk {

class TerminalScreen final : public TextScreen
{
public:
    explicit TerminalScreen( ControllingTerminal & terminal );
    void present() override;

private:
    ControllingTerminal & terminal_;
};

// Keys from the terminal. The link asks for keys every few bytes it sends; the terminal is
// read at most once a millisecond.
class TerminalKeys final : public KeySource
{
public:
    explicit TerminalKeys( ControllingTerminal & terminal ) : terminal_( terminal ) {}
    std::optional<Key> nextKey() override;

private:
    ControllingTerminal & terminal_;
    std::deque<Key> keys_;
    std::chrono::steady_clock::time_point lastRead_{};
};

} // namespace vyk
