#pragma once

#include "state/process_state.hxx"

// The current program has ended: reclaim what it leaked and resume its parent, or stop the
// machine when it was the first program.
void HandleAppExit();
