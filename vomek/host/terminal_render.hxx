#pragma once
// Escape sequences for the terminal display, built without any I/O.

#include "host/terminal_display.hxx"

#include <cstdint>
#include <string>

enum class ColourDepth : uint8_t
{
    TrueColour, // 24-bit SGR 38;2 / 48;2 with the PC palette
    Sixteen,    // the 8 ANSI colours and their bright forms
};

struct Rgb
{
    uint8_t red, green, blue;
};

// The PC text palette, by colour index.
extern const Rgb PcPalette[ 16 ];

// True colour when COLORTERM (given, may be null) announces "truecolor" or "24bit".
ColourDepth ColourDepthFromEnvironment( const char * colorterm );

// SGR sequence selecting the foreground and background of `attribute`.
std::string AttributeEscape( uint8_t attribute, ColourDepth depth );

// Cursor to 0-based (row, column).
std::string CursorEscape( int row, int column );

// The first `columns` cells with colour changes only where the attribute changes, then colours
// reset.
std::string RenderCells( const DisplayCell ( &cells )[ DisplayColumns ], ColourDepth depth, int columns = DisplayColumns );

// One row: cursor to its start, its first `columns` cells, then the cursor to (cursorRow,
// cursorColumn).
std::string RenderRow( int row, const DisplayCell ( &cells )[ DisplayColumns ], int cursorRow, int cursorColumn,
                       ColourDepth depth, int columns = DisplayColumns );

// Erase display, cursor to column 1, cursor to row 1.
constexpr const char * ClearScreenSequence = "\x1b[2J\x1b[1G\x1b[1d";
// Alternate screen on, autowrap off (the last cell of the last row must not scroll).
constexpr const char * EnterFullScreenSequence = "\x1b[?1049h\x1b[?7l";
// Colours reset, autowrap on, default cursor shape, cursor visible, main screen back.
constexpr const char * LeaveFullScreenSequence = "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";
constexpr const char * HideCursorSequence = "\x1b[?25l";
// Visible as a full block, the shape a DOS program asks for when it shows the cursor.
constexpr const char * ShowCursorSequence = "\x1b[2 q\x1b[?25h";
