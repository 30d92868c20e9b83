#pragma once
// Standard input as the keyboard: on a terminal (a console), its key events; when redirected,
// its bytes as a file (redirected_input.cxx).

#include "host/control_event.hxx"
#include "host/key_decoder.hxx"

#include <cstddef>
#include <cstdint>

bool HostStdinIsTerminal();

// Key events come from standard input when it is a terminal, otherwise from the controlling
// terminal (the console) once HostOpenKeyTerminal has opened it; false while from none.
bool HostKeysFromTerminal();
// Takes keys from the controlling terminal from now on (once redirected input can give no more);
// false when the process has none.
bool HostOpenKeyTerminal();

// Puts the terminal the keys come from into raw key input (no echo, no line editing, the
// interrupt key as a key), remembering its mode to put back also when the process ends abruptly;
// false when keys come from no terminal. The two modes are for the trace log.
bool HostEnterRawKeyInput( unsigned & oldMode, unsigned & newMode );
// Puts back the mode HostEnterRawKeyInput found.
void HostLeaveRawKeyInput();

// Where Ctrl-C typed on the terminal goes; nullptr makes it an ordinary key.
void SetInterruptKeyHandler( ConsoleControlHandler handler );

// Reads what the terminal has without waiting; true when key events are queued.
bool HostConsoleInputWaiting();
// Waits up to timeout_ms for terminal input (returns early when some arrives); true when key
// events are queued.
bool HostWaitForConsoleInput( uint32_t timeout_ms );
size_t HostConsoleInputCount();
size_t HostPeekConsoleInput( HostKeyEvent * out, size_t max );
size_t HostReadConsoleInput( HostKeyEvent * out, size_t max );
void HostFlushConsoleInput();

// Redirected input: a byte can be read now without waiting (false at end of file).
bool HostRedirectedInputAvailable();
bool HostRedirectedInputAtEof();
// The next byte, or -1 at end of file or on a read error.
int redirected_getch();
// Up to `max` bytes that can be read now without waiting, in one host read; 0 when none is there.
size_t HostReadRedirectedInput( uint8_t * out, size_t max );
// Moves the position of redirected input that is a seekable file (whence as for fseek); false
// for a pipe or a device, which have no position. The new position in `position`.
bool HostSeekRedirectedInput( int64_t offset, int whence, int64_t & position );
// The same for the keyboard, where a CR LF pair is one Enter: the line feed right after a
// carriage return is skipped, whoever read the carriage return.
int redirected_getkey();
