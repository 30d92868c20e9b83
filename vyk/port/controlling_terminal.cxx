#include "port/controlling_terminal.hxx"

namespace vyk {

ControllingTerminal::ControllingTerminal( ControllingTerminal && other ) noexcept : owner_( other.owner_ ) { other.owner_ = false; }

} // namespace vyk
