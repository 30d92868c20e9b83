#pragma once

#include "host/key_decoder.hxx"
#include "host/mox_event.hxx"

#include <cstdint>
#include <mutex>

extern bool g_int16_1_loop;        // the last key status poll found nothing, and nothing happened since
extern std::mutex g_mtxEverything; // held while host input is peeked or read into the BIOS buffer

// Int 16h, with the caller's AH.
void handle_int_16( uint8_t ah );

// A key status poll (int 16h 01h or 11h, int 21h 0Bh, 06h with DL = FFh) found no key. A program
// that polls again with nothing in between (no other interrupt, which the dispatcher sees, and
// no whole batch of instructions, which the main loop sees) is only waiting: the host idles.
void KeyStatusPollFoundNothing();

// Moves waiting keys from every source into the BIOS keyboard buffer.
void consume_keyboard();

// Redirected standard input feeds the keyboard only while the query (given by the DOS layer)
// says that the program's handle 0 still reads it: MORE, for one, reads its text from a
// duplicate of handle 0 and points handle 0 at the console for the key at its prompt.
void SetStandardInputQuery( bool ( *stdinReadsHostInput )() );

// A program waits for a key: ends the run with a message when none can ever come (no terminal,
// and redirected input has ended or is not the keyboard's).
void EndRunIfNoKeyCanCome();

// Moves replayed keys, pending Ctrl-C keys and one redirected character into the BIOS buffer.
void InjectKeystrokes();

// Takes one Ctrl-C press that has not yet become a 03h key in the BIOS buffer; false if none.
bool TakeControlCPress();

// Hands keys waiting in the BIOS buffer back as the bytes of redirected input they were read
// from (a handle read of standard input takes them before the input itself); how many.
size_t TakeBufferedKeysAsInput( uint8_t * out, size_t max );

// Is a key waiting (without taking it)? The first one's character and scan code.
bool peek_keyboard( uint8_t & asciiChar, uint8_t & scancode );
bool peek_keyboard( bool throttle, bool sleep_on_throttle, bool update_display );

// Translates one host key event into the (character, scan code) a PC BIOS would store; false
// when the event yields no key (releases, lone modifiers, refused combinations, full buffer).
bool process_key_event( const HostKeyEvent & rec, uint8_t & asciiChar, uint8_t & scancode );

// Shift-state flags as in the BIOS data area.
uint8_t get_keyboard_flags_depressed();

// Body of the keyboard peek thread; returns when `stop` is signalled.
void PeekKeyboardThreadProc( CHostEvent * stop );
