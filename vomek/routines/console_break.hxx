#pragma once
// Ctrl-C in DOS console reads. Functions 01h, 08h, 0Ah and 3Fh on the console check every key
// they read: on a 03h, typed or from redirected input, DOS puts the caller's registers back and
// raises int 23h. EDLIN, for one, ends its insert mode that way.

// The int 21h service starting a read that checks for Ctrl-C; the CPU is still on the program's
// INT 21h frame with the caller's registers.
void BeginConsoleRead();

// Called for every trapped interrupt: one that does not come from a built-in routine means the
// program is no longer inside the read.
void NoteInterruptCaller();

// Whether a host service now runs on behalf of such a read.
bool ConsoleReadInProgress();

// Takes the CPU back to the read's INT 21h frame with the caller's registers and continues in
// the built-in routine that raises int 23h.
void RaiseConsoleBreak();
