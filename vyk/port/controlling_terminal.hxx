#pragma once
// The terminal of the person running the program (/dev/tty), for the status screen and the
// keyboard while the line may be standard input and output. Keys are read without echo, line
// editing or flow control (Ctrl-S is a key here); Ctrl-C still interrupts. The screen runs on
// the terminal's alternate screen. Whatever happens, the terminal is put back as it was:
// when this object goes, at exit, and on the signals that end the program.

#include <optional>
#include <string>
#include <string_view>

namespace vyk {

class ControllingTerminal
{
public:
    // Nothing when there is no controlling terminal or when this program runs in the
    // background. Never to be opened when that terminal is the line: its bytes are the peer's.
    static std::optional<ControllingTerminal> open();

    ControllingTerminal( ControllingTerminal && other ) noexcept;
    ControllingTerminal & operator=( ControllingTerminal && ) = delete;
    ~ControllingTerminal();

    void enterScreen();
    void write( std::string_view bytes );
    // The bytes typed since the last call, without waiting; an empty string when none.
    std::string readKeys();
    bool trueColour() const;
    void beep();

private:
    explicit ControllingTerminal( int fd );
    int fd_ = -1;
};

} // namespace vyk
