#pragma once
// The text area that mirrors video memory. The emulator talks only to this interface; the host's
// implementation drives its terminal (a VT/xterm terminal, the Windows console), tests use an
// in-memory one.

#include <cstdint>

constexpr int DisplayColumns = 80;

struct DisplayCell
{
    char16_t glyph;    // what the character byte shows as
    uint8_t attribute; // bits 0-3 foreground colour, bits 4-7 background colour
};

class TerminalDisplay
{
public:
    virtual ~TerminalDisplay() = default;

    // Takes the terminal over as a blank area of DisplayColumns x rows.
    virtual void Open( int rows ) = 0;
    // Gives the terminal back as it was; clearScreen first erases what the program drew, and
    // keepContent then shows the last rows written once more in the terminal's normal screen.
    virtual void Close( bool clearScreen, bool keepContent ) = 0;
    // Writes one whole row, then leaves the cursor at (cursorRow, cursorColumn).
    virtual void WriteRow( int row, const DisplayCell ( &cells )[ DisplayColumns ], int cursorRow, int cursorColumn ) = 0;
    virtual void MoveCursor( int row, int column ) = 0;
    virtual void ShowCursor( bool visible ) = 0;
    // True once after the terminal lost what it showed (a window resize): every row must be
    // written again.
    virtual bool TakeRedrawRequest() { return false; }
};

// The display in use: the terminal on standard output unless a test installed its own.
TerminalDisplay & ActiveTerminalDisplay();
// nullptr goes back to the terminal.
void InstallTerminalDisplay( TerminalDisplay * display );

// The host's display on standard output; never destroyed, so that restoring through it works from
// any destructor at process exit.
TerminalDisplay & HostTerminalDisplay();

// What a host display last showed: the rows as written, to show them once more at the end.
struct ShownRows
{
    static constexpr int Max = 50;

    // A blank area of `rows` rows (1 to Max).
    void Reset( int rows );
    // Keeps row `row` as written; false for a row beyond Max.
    bool Keep( int row, const DisplayCell ( &written )[ DisplayColumns ] );
    // The number of leading rows down to the last one that shows anything (a glyph other than
    // a space, or a background colour): what is worth keeping on the user's screen.
    int ShowingAnything() const;

    DisplayCell cells[ Max ][ DisplayColumns ] = {};
    int count = 0;
};
