#pragma once
// The video and keyboard fields of the BIOS data area, read and written in emulated memory.
// The DOS program may write any of them; the accessors that feed memory addresses keep the
// result inside the text pages (active page 0-3, 1-50 rows).

#include "cpu/i8086.hxx"
#include "cpu/memory_map.hxx"
#include "state/process_state.hxx"

#include <algorithm>
#include <cstdint>

constexpr int ScreenColumnsM1 = ScreenColumns - 1;
constexpr int DefaultScreenRows = 25;
constexpr int MaxScreenRows = 50;
constexpr uint8_t DefaultVideoMode = 3;
constexpr uint8_t DefaultVideoAttribute = 7;
constexpr int BytesPerRow = ScreenColumns * 2;
constexpr uint16_t VideoPageBytes = 0x1000;
constexpr uint8_t DisplayPages = 4;

inline uint8_t * BiosByte( uint16_t offset ) { return i8086::flat_address( BiosDataSegment, offset ); }

inline uint8_t GetVideoMode() { return *BiosByte( BiosOffsetVideoMode ); }
inline void SetVideoMode( uint8_t mode ) { *BiosByte( BiosOffsetVideoMode ) = mode; }
inline uint8_t GetVideoModeOptions() { return *BiosByte( BiosOffsetVideoOptions ); }
inline void SetVideoModeOptions( uint8_t options ) { *BiosByte( BiosOffsetVideoOptions ) = options; }
inline uint8_t GetVideoDisplayArea() { return *BiosByte( BiosOffsetVideoDisplayData ); }
inline uint8_t GetVideoDisplayCombination() { return *BiosByte( BiosOffsetDisplayCombination ); }
inline void SetVideoDisplayCombination( uint8_t code ) { *BiosByte( BiosOffsetDisplayCombination ) = code; }

// The row count byte as stored (rows - 1).
inline uint8_t GetScreenRowsM1() { return *BiosByte( BiosOffsetScreenRowsMinusOne ); }
// Rows of the text area, 1 to 50 whatever the program stored.
inline int GetScreenRows() { return std::min<int>( GetScreenRowsM1() + 1, MaxScreenRows ); }
inline void SetScreenRows( int rows ) { *BiosByte( BiosOffsetScreenRowsMinusOne ) = (uint8_t) ( rows - 1 ); }

// A page number above 3 is treated as page 0.
inline uint8_t GetActiveDisplayPage()
{
    uint8_t page = *BiosByte( BiosOffsetActivePage );
    return page < DisplayPages ? page : 0;
}
inline void SetActiveDisplayPage( uint8_t page ) { *BiosByte( BiosOffsetActivePage ) = page; }

struct CursorPosition
{
    uint8_t column;
    uint8_t row;
};

// The cursor slot of page 0-7, as the program left it.
inline CursorPosition GetCursorPosition( uint8_t page )
{
    const uint8_t * slot = BiosByte( (uint16_t) ( BiosOffsetCursorPositions + 2 * ( page & 7 ) ) );
    return { slot[ 0 ], slot[ 1 ] };
}
inline void SetCursorPosition( uint8_t page, CursorPosition position )
{
    uint8_t * slot = BiosByte( (uint16_t) ( BiosOffsetCursorPositions + 2 * ( page & 7 ) ) );
    slot[ 0 ] = position.column;
    slot[ 1 ] = position.row;
}

// First byte of display page 0-3.
inline uint8_t * GetVideoMem( uint8_t page )
{
    return i8086::flat_address( ScreenBufferSegment, (uint16_t) ( ( page % DisplayPages ) * VideoPageBytes ) );
}

// The cell at (row, column) of a page; positions beyond the text area are clipped to its last row
// and column, so no cursor value reaches outside the page's rows.
inline uint8_t * GetVideoCell( uint8_t page, int row, int column )
{
    row = std::clamp( row, 0, GetScreenRows() - 1 );
    column = std::clamp( column, 0, ScreenColumnsM1 );
    return GetVideoMem( page ) + row * BytesPerRow + column * 2;
}
