#pragma once

#include "frontend/globals.hxx"

// The current program has ended: reclaim what it leaked and resume its parent, or stop the
// machine when it was the first program.
void HandleAppExit();

// Host path of the program most recently started by int 21h 4Bh ("" before the first exec).
extern char g_lastLoadedApp[ HostPathLimit ];
