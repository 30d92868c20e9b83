#pragma once
// What must be undone in the console when the process ends at a moment nobody chose (a signal,
// Ctrl-Break, the console window closing, a crash), kept where the handler of that event can undo
// it: one action for the keyboard's input mode, one for the screen. An action must be safe to run
// in such a handler (async-signal-safe on a POSIX host) and runs at most once per registration.

using RestoreAction = void ( * )();

void RememberInputRestore( RestoreAction action );
void ForgetInputRestore();
void RememberOutputRestore( RestoreAction action );
void ForgetOutputRestore();

// Runs the output action, then the input action, and forgets both.
void RestoreTerminalNow();

// Installs, once, the host's handlers for the ways a process ends abruptly: each restores the
// terminal and then lets the process end as it would have.
void InstallTerminalRestoreHandlers();
