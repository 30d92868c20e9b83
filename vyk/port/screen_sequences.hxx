#pragma once
// The sequences that take a terminal to the status screen and back to what the user had.

namespace vyk {

inline constexpr const char * EnterScreen = "\x1b[?1049h\x1b[?25l\x1b[2J";
inline constexpr const char * LeaveScreen = "\x1b[0m\x1b[?25h\x1b[?1049l";

} // namespace vyk
