#pragma once
// Between console_input.cxx and the host's reader of the terminal the keys come from.

#include "host/console_input_queue.hxx"

// Waits up to timeout_ms for input from the terminal (returning early when some arrives), then
// moves whatever it has into `queue`. Both the keyboard peek thread and the main thread call it.
void PumpKeyInput( ConsoleInputQueue & queue, int timeout_ms );

// An interrupt event of the host (Ctrl-C, Ctrl-Break) for the interrupt key handler; false when
// there is none or it declined the event.
bool OfferInterruptEvent( int controlType );
