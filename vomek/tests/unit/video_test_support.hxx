#pragma once
// An emulated PC with a fresh BIOS data area and an in-memory terminal display, for tests of
// the video BIOS, the display mirror and the keyboard.

#include "bios/bios_data.hxx"
#include "bios/video.hxx"
#include "host/mox_con.hxx"
#include "host/terminal_display.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

class InMemoryDisplay final : public TerminalDisplay
{
public:
    struct RowWrite
    {
        int row;
        std::vector<DisplayCell> cells;
    };

    void Open( int rows ) override
    {
        openRows = rows;
        opens++;
    }
    void Close( bool, bool ) override { closes++; }
    void WriteRow( int row, const DisplayCell ( &cells )[ DisplayColumns ], int toRow, int toColumn ) override
    {
        writes.push_back( { row, std::vector<DisplayCell>( std::begin( cells ), std::end( cells ) ) } );
        MoveCursor( toRow, toColumn );
    }
    void MoveCursor( int row, int column ) override
    {
        cursorRow = row;
        cursorColumn = column;
    }
    void ShowCursor( bool visible ) override { cursorVisible = visible; }
    bool TakeRedrawRequest() override { return std::exchange( redrawRequested, false ); }

    std::vector<RowWrite> writes;
    int openRows = 0, opens = 0, closes = 0;
    int cursorRow = -1, cursorColumn = -1;
    bool cursorVisible = true;
    bool redrawRequested = false;
};

// A machine as start-up leaves it, in tty mode, before the first switch.
class EmulatedPcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        memset( memory, 0, sizeof memory );
        store16( BiosByte( 0x1a ), 0x1e );
        store16( BiosByte( 0x1c ), 0x1e );
        SetVideoMode( 3 );
        SetScreenRows( 25 );
        SetVideoModeOptions( 0x60 );
        *BiosByte( BiosOffsetVideoDisplayData ) = 0x51;
        SetVideoDisplayCombination( 0x08 );
        std::fill( std::begin( blankLine ), std::end( blankLine ), (uint16_t) 0x0720 );
        ClearLastUpdateBuffer();
        g_use80xRowsMode = false;
        s_firstTimeFlip = true;
        g_forceConsole = false;
        ignorableFirstCall = true;
        InstallTerminalDisplay( &display );
    }

    void TearDown() override
    {
        g_consoleConfig.RestoreConsoleOutput( false );
        InstallTerminalDisplay( nullptr );
        g_use80xRowsMode = false;
    }

    // The one-shot switch to the 80xN text area, as start-up does it.
    void SwitchTo80xRows() { PerhapsFlipTo80xRows(); }

    static void Int10( uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0 )
    {
        cpu.set_ax( ax );
        cpu.set_bx( bx );
        cpu.set_cx( cx );
        cpu.set_dx( dx );
        handle_int_10( cpu.ah() );
    }

    static uint8_t * Cell( int row, int column, uint8_t page = 0 ) { return GetVideoMem( page ) + row * 160 + column * 2; }

    static void WriteText( int row, int column, const char * text, uint8_t attribute = 0x07, uint8_t page = 0 )
    {
        for ( size_t i = 0; text[ i ]; i++ )
        {
            Cell( row, column + (int) i, page )[ 0 ] = (uint8_t) text[ i ];
            Cell( row, column + (int) i, page )[ 1 ] = attribute;
        }
    }

    static std::string RowText( int row, uint8_t page = 0 )
    {
        std::string text;
        for ( int column = 0; column < 80; column++ )
            text += (char) Cell( row, column, page )[ 0 ];
        while ( !text.empty() && ' ' == text.back() )
            text.pop_back();
        return text;
    }

    InMemoryDisplay display;
};
