#pragma once

// The whole life of a vomek run: command line, start-up, main loop, shutdown.
// Returns the DOS program's exit code.
int RunEmulator( int argc, char * argv[] );

// Shuts the trace log down after the run or after a caught host exception.
void FinishRun();
