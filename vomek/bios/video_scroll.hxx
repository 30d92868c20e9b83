#pragma once
// Scrolling of text windows and pages in video memory.

#include <cstdint>

struct ScrollRequest
{
    uint8_t lines; // 0 blanks the whole window
    uint8_t top, left, bottom, right;
    uint8_t fillAttribute;
};

// Int 10h 06h/07h on the active page. Returns false (and changes nothing) for an empty window.
// Window edges beyond the text area are clipped to it.
bool ScrollActivePage( const ScrollRequest & request, bool up );

// Moves rows 1..last of a page up by one and blanks the last row with blankLine.
void ScrollPageUpOneRow( uint8_t page );

// The teletype output of int 10h 0Eh, with the caller's registers.
void TeletypeOutput();
