#pragma once
// The terminal of the person running the program (/dev/tty, or the Windows console), for the
// status screen and the keyboard while the line may be standard input and output. Keys are
// read without echo, line editing or flow control (Ctrl-S is a key here); Ctrl-C still
// interrupts. The screen runs on the terminal's alternate screen (a console's screen buffer of
// its own). Whatever happens, the terminal is put back as it was: when this object goes, at
// exit, and on the signals or console events that end the program.

#include "port/screen_cells.hxx"

#include <optional>
#include <string>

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
    // Shows the status screen; only what changed since the last call goes out.
    void show( const ScreenFrame & screen );
    // The bytes typed since the last call, without waiting, as a VT terminal sends them; an
    // empty string when none.
    std::string readKeys();
    void beep();

private:
    ControllingTerminal() = default;
    // One terminal per process: the system's side is kept where the exit paths reach it.
    bool owner_ = true;
};

} // namespace vyk
