#pragma once
// What must be undone in the terminal, kept where a signal handler can undo it: the saved input
// mode of standard input and the bytes that put standard output back. Restoring is
// async-signal-safe (tcsetattr and write only) and happens at most once per registration.

#include <cstddef>
#include <termios.h>

// Writes all of `bytes` to fd, going on after interruptions; false on an error. Async-signal-safe.
bool WriteFully( int fd, const char * bytes, size_t length );

// Remembers the input mode to put back on the terminal the keys are read from.
void RememberInputModeForRestore( int fd, const termios & saved );
void ForgetInputModeForRestore();

// Remembers the bytes that, written to standard output, put the terminal back (at most 127).
void RememberOutputRestoreBytes( const char * bytes );
void ForgetOutputRestoreBytes();

// Puts back whatever is remembered and forgets it. Safe inside a signal handler.
void RestoreTerminalNow();

// Installs, once, handlers for the end-of-process signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) and
// the crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT): each restores the terminal and
// then lets the signal take its default course.
void InstallTerminalRestoreHandlers();
