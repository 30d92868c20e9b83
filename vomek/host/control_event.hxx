#pragma once

// Handler for the interrupt key: returns true when it took the event.
using ConsoleControlHandler = bool ( * )( int controlType );
constexpr int ControlCEvent = 0; // the control type of an interrupt-key (Ctrl-C) press
