#pragma once
// The host terminal: what the emulator changes in it, and putting it back; and the mirror of the
// emulated text screen into it.

#include "host/control_event.hxx"

#include <cstdint>

class ConsoleConfiguration
{
public:
    ConsoleConfiguration();
    ~ConsoleConfiguration(); // puts back whatever is still changed
    ConsoleConfiguration( const ConsoleConfiguration & ) = delete;
    ConsoleConfiguration & operator=( const ConsoleConfiguration & ) = delete;

    // Raw keyboard input on a terminal. With a handler the interrupt key (Ctrl-C) goes to it;
    // without one it arrives as an ordinary key.
    void EstablishConsoleInput( ConsoleControlHandler handler );
    // The full-screen text area of width x height (the alternate screen of the terminal; the
    // width is always the 80 columns of the text modes).
    void EstablishConsoleOutput( int width, int height );
    void RestoreConsoleInput();
    void RestoreConsoleOutput( bool clearScreen );
    // Input, then output. Without clearScreen the last screen stays readable in the terminal.
    void RestoreConsole( bool clearScreen );

    bool InputEstablished() const { return inputEstablished; }
    bool OutputEstablished() const { return outputEstablished; }

    // True when a key is waiting, looking at most once per 51 ms (false in between).
    bool throttled_kbhit();

private:
    bool inputEstablished = false;
    bool outputEstablished = false;
};

extern ConsoleConfiguration g_consoleConfig;
extern bool g_use80xRowsMode;
extern bool s_firstTimeFlip;

// Cells of each row as last written to the terminal, in the layout of a video page (50 rows).
constexpr int LastUpdateBufferBytes = 50 * 160;
extern uint8_t g_bufferLastUpdate[ LastUpdateBufferBytes ];

bool throttled_kbhit();

// The one-shot switch from tty mode to the 80xN text area.
void PerhapsFlipTo80xRows();

// Writes every changed row of the active page; false when nothing differed.
bool UpdateDisplay();
// Writes row y of the active page whatever the last update holds.
void UpdateDisplayRow( int y );
// UpdateDisplay at most every delay_ms; false without a refresh.
bool throttled_UpdateDisplay( int delay_ms );
// Blanks the active page in video memory (the terminal follows at the next refresh).
void ClearDisplay();
void ClearLastUpdateBuffer();
bool DisplayUpdateRequired();
void UpdateScreenCursorPosition();
void UpdateScreenCursorPosition( int row, int column );
void SetHostCursorVisible( bool visible );

// Option -m: the text rows of a page on standard output.
void printDisplayBuffer( uint8_t page );
