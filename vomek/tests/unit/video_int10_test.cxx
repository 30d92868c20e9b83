#include "video_test_support.hxx"

#include "state/process_state.hxx"

#include <cstring>

#include <ostream>

namespace
{
class VideoBios : public EmulatedPcTest
{};

TEST_F( VideoBios, ModeSetKeepsTheNoClearBitAndReportsIt )
{
    Int10( 0x0083 );
    EXPECT_EQ( 3, GetVideoMode() );
    EXPECT_EQ( 0x80, GetVideoModeOptions() & 0x80 );
    Int10( 0x0003 );
    EXPECT_EQ( 0x80, GetVideoModeOptions() & 0x80 );
    Int10( 0x0f00 );
    EXPECT_EQ( 0x83, cpu.al() );
    EXPECT_EQ( 80, cpu.ah() );
}

TEST_F( VideoBios, GraphicsModeSetLeavesTheModeByte )
{
    SetVideoMode( 7 );
    SetVideoModeOptions( 0x60 );
    Int10( 0x0013 );
    EXPECT_EQ( 7, GetVideoMode() );
    Int10( 0x0f00 );
    EXPECT_EQ( 7, cpu.al() );
}

TEST_F( VideoBios, FirstModeSetKeepsFiftyRowsTheSecondReturnsToTwentyFive )
{
    SetScreenRows( 50 );
    Int10( 0x0003 );
    EXPECT_EQ( 50, GetScreenRows() );
    EXPECT_EQ( 50, display.openRows );
    Int10( 0x0003 );
    EXPECT_EQ( 25, GetScreenRows() );
    EXPECT_EQ( 2, display.opens );
    EXPECT_EQ( 25, display.openRows );
}

TEST_F( VideoBios, SelectingPageFourChangesNothing )
{
    Int10( 0x0504 );
    EXPECT_EQ( 0, *BiosByte( BiosOffsetActivePage ) );
    EXPECT_TRUE( s_firstTimeFlip );
    EXPECT_FALSE( g_use80xRowsMode );
    EXPECT_EQ( 0, display.opens );
}

TEST_F( VideoBios, ForcedConsoleNeverSwitches )
{
    g_forceConsole = true;
    Int10( 0x0003 );
    Int10( 0x0200, 0, 0, 0x0102 );
    EXPECT_FALSE( g_use80xRowsMode );
    EXPECT_FALSE( s_firstTimeFlip );
    EXPECT_EQ( 0, display.opens );
}

struct TeletypeCase
{
    const char * name;
    uint8_t row, column;
    const char * text;
    uint8_t endRow, endColumn;
};

void PrintTo( const TeletypeCase & c, std::ostream * os ) { *os << c.name; }

class Teletype : public EmulatedPcTest, public ::testing::WithParamInterface<TeletypeCase>
{};

TEST_P( Teletype, MovesTheCursor )
{
    const TeletypeCase & c = GetParam();
    SwitchTo80xRows();
    SetCursorPosition( 0, { c.column, c.row } );
    for ( const char * p = c.text; *p; p++ )
        Int10( (uint16_t) ( 0x0e00 | (uint8_t) *p ) );
    CursorPosition end = GetCursorPosition( 0 );
    EXPECT_EQ( c.endRow, end.row );
    EXPECT_EQ( c.endColumn, end.column );
    EXPECT_EQ( c.endRow, display.cursorRow );
    EXPECT_EQ( c.endColumn, display.cursorColumn );
}

INSTANTIATE_TEST_SUITE_P( Cases, Teletype,
                          ::testing::Values( TeletypeCase { "LastColumnWrapsOnTheSameRow", 5, 79, "A", 5, 0 },
                                             TeletypeCase { "CrLfEndsAtTheNextRowStart", 3, 10, "\r\n", 4, 0 },
                                             TeletypeCase { "LfCrEndsAtTheNextRowStart", 3, 10, "\n\r", 4, 0 },
                                             TeletypeCase { "LfAloneReturnsToColumnZero", 3, 10, "\n", 3, 0 },
                                             TeletypeCase { "CrAloneAdvancesTheRow", 3, 10, "\r", 4, 10 },
                                             TeletypeCase { "CrOnTheLastRowStays", 24, 10, "\r", 24, 10 },
                                             TeletypeCase { "BackspaceAtColumnZeroStays", 2, 0, "\b", 2, 0 },
                                             TeletypeCase { "BackspaceMovesLeft", 2, 5, "\b", 2, 4 },
                                             TeletypeCase { "TextAdvances", 0, 0, "abc", 0, 3 } ),
                          []( const auto & test ) { return std::string( test.param.name ); } );

TEST_F( VideoBios, TeletypeKeepsTheAttributeAndShowsTheRow )
{
    SwitchTo80xRows();
    Cell( 2, 4 )[ 1 ] = 0x1e;
    SetCursorPosition( 0, { 4, 2 } );
    display.writes.clear();
    Int10( 0x0e07 ); // BEL is a glyph here, not a sound
    EXPECT_EQ( 0x07, Cell( 2, 4 )[ 0 ] );
    EXPECT_EQ( 0x1e, Cell( 2, 4 )[ 1 ] );
    ASSERT_EQ( 1u, display.writes.size() );
    EXPECT_EQ( 2, display.writes[ 0 ].row );
    EXPECT_EQ( u'\u2022', display.writes[ 0 ].cells[ 4 ].glyph );
}

TEST_F( VideoBios, CrOnTheLastRowScrollsThePage )
{
    SwitchTo80xRows();
    WriteText( 1, 0, "first" );
    WriteText( 24, 0, "last", 0x1f );
    SetCursorPosition( 0, { 3, 24 } );
    Int10( 0x0e0d );
    EXPECT_EQ( "first", RowText( 0 ) );
    EXPECT_EQ( "last", RowText( 23 ) );
    EXPECT_EQ( "", RowText( 24 ) );
    EXPECT_EQ( 0x07, Cell( 24, 0 )[ 1 ] );
}

TEST_F( VideoBios, EmptyScrollWindowChangesNothingAndKeepsTheDefaultFill )
{
    SwitchTo80xRows();
    WriteText( 5, 0, "keep", 0x07 );
    std::vector<uint8_t> before( GetVideoMem( 0 ), GetVideoMem( 0 ) + 4000 );
    Int10( 0x0601, 0x4f00, 0x0510, 0x0a05 ); // CL 10h > DL 05h
    EXPECT_TRUE( std::equal( before.begin(), before.end(), GetVideoMem( 0 ) ) );
    SetCursorPosition( 0, { 0, 24 } );
    Int10( 0x0e0d );
    EXPECT_EQ( 0x07, Cell( 24, 0 )[ 1 ] );
    EXPECT_EQ( 0x0720, blankLine[ 0 ] );
}

TEST_F( VideoBios, ScrollWithZeroLinesFillsTheWindowWithTheGivenAttribute )
{
    SwitchTo80xRows();
    WriteText( 2, 0, "xxxxxxxxxx" );
    Int10( 0x0600, 0x1f00, 0x0202, 0x0305 );
    for ( int column = 2; column <= 5; column++ )
    {
        EXPECT_EQ( 0x20, Cell( 2, column )[ 0 ] );
        EXPECT_EQ( 0x1f, Cell( 2, column )[ 1 ] );
    }
    EXPECT_EQ( 'x', Cell( 2, 1 )[ 0 ] );
    EXPECT_EQ( 'x', Cell( 2, 6 )[ 0 ] );
}

TEST_F( VideoBios, ScrollByTheRowCountClearsThePageWithTheDefaultAttribute )
{
    SwitchTo80xRows();
    WriteText( 20, 0, "gone" );
    Int10( 0x0619, 0x1f00, 0x0505, 0x0606 );
    EXPECT_EQ( "", RowText( 20 ) );
    EXPECT_EQ( 0x07, Cell( 20, 0 )[ 1 ] );
}

TEST_F( VideoBios, ScrollUpAndDownMoveOnlyTheWindow )
{
    SwitchTo80xRows();
    WriteText( 1, 0, "a12x" );
    WriteText( 2, 0, "b34y" );
    WriteText( 3, 0, "c56z" );
    Int10( 0x0601, 0x0700, 0x0101, 0x0302 ); // columns 1-2 of rows 1-3 up by one
    EXPECT_EQ( "a34x", RowText( 1 ) );
    EXPECT_EQ( "b56y", RowText( 2 ) );
    EXPECT_EQ( "c  z", RowText( 3 ) );
    Int10( 0x0701, 0x0700, 0x0100, 0x024f ); // rows 1-2 down by one
    EXPECT_EQ( "", RowText( 1 ) );
    EXPECT_EQ( "a34x", RowText( 2 ) );
    EXPECT_EQ( "c  z", RowText( 3 ) );
}

TEST_F( VideoBios, WriteCharacterAndAttributeWritesOneCellOnlyWhenCounted )
{
    SwitchTo80xRows();
    SetCursorPosition( 0, { 10, 3 } );
    Int10( 0x0941, 0x001e, 0 );
    EXPECT_EQ( 0x20, Cell( 3, 10 )[ 0 ] );
    Int10( 0x0941, 0x001e, 5 );
    EXPECT_EQ( 'A', Cell( 3, 10 )[ 0 ] );
    EXPECT_EQ( 0x1e, Cell( 3, 10 )[ 1 ] );
    EXPECT_EQ( 0x20, Cell( 3, 11 )[ 0 ] );
    EXPECT_EQ( 10, GetCursorPosition( 0 ).column );
}

TEST_F( VideoBios, WriteCharacterOnlyKeepsTheAttribute )
{
    SwitchTo80xRows();
    Cell( 0, 0 )[ 1 ] = 0x4e;
    Int10( 0x0a1b, 0, 1 );
    EXPECT_EQ( 0x20, Cell( 0, 0 )[ 0 ] );
    EXPECT_EQ( 0x4e, Cell( 0, 0 )[ 1 ] );
}

TEST_F( VideoBios, ReadCharacterInTtyModeIsABlank )
{
    g_forceConsole = true;
    Int10( 0x0800 );
    EXPECT_EQ( 0x0020, cpu.get_ax() );
}

TEST_F( VideoBios, ReadCharacterReturnsTheCell )
{
    SwitchTo80xRows();
    WriteText( 4, 7, "Q", 0x2f );
    SetCursorPosition( 0, { 7, 4 } );
    Int10( 0x0800 );
    EXPECT_EQ( 0x2f51, cpu.get_ax() );
}

TEST_F( VideoBios, CursorPositionRoundTrips )
{
    SwitchTo80xRows();
    Int10( 0x0200, 0x0100, 0, 0x0c22 );
    Int10( 0x0300, 0x0100, 0xffff, 0 );
    EXPECT_EQ( 0x0c22, cpu.get_dx() );
    EXPECT_EQ( 0, cpu.get_cx() );
}

TEST_F( VideoBios, TtyCursorMoveToTheNextRowStartWritesANewline )
{
    g_forceConsole = true;
    SetCursorPosition( 0, { 7, 4 } );
    ::testing::internal::CaptureStdout();
    Int10( 0x0200, 0, 0, 0x0500 );
    Int10( 0x0200, 0, 0, 0x0700 );
    EXPECT_EQ( "\n", ::testing::internal::GetCapturedStdout() );
}

TEST_F( VideoBios, TtyBackspaceErasesTheCharacter )
{
    ::testing::internal::CaptureStdout();
    output_character( 0x08 );
    output_string( "a\nb", 3 );
    EXPECT_EQ( std::string( "\x08\x20\x08"
                            "a\nb" ),
               ::testing::internal::GetCapturedStdout() );
}

TEST_F( VideoBios, TtyCharacterWritesSkipNulAndBlankEscape )
{
    ::testing::internal::CaptureStdout();
    Int10( 0x0900, 0, 1 );
    Int10( 0x091b, 0, 1 );
    Int10( 0x0a00, 0, 1 );
    Int10( 0x0e1b );
    EXPECT_EQ( std::string( " \0 ", 3 ), ::testing::internal::GetCapturedStdout() );
}

TEST_F( VideoBios, ConsoleOutputInTextMode )
{
    SwitchTo80xRows();
    SetCursorPosition( 0, { 0, 24 } );
    WriteText( 1, 0, "second" );
    output_string( "ab\bc", 4 );
    EXPECT_EQ( "ac", RowText( 24 ) );
    output_character( 0x0d ); // last row: the page scrolls
    EXPECT_EQ( "second", RowText( 0 ) );
    EXPECT_EQ( "ac", RowText( 23 ) );
    EXPECT_EQ( 2, GetCursorPosition( 0 ).column );
    output_character( 0x0a );
    EXPECT_EQ( 0, GetCursorPosition( 0 ).column );
}

TEST_F( VideoBios, EgaInformationForWordPerfect )
{
    strcpy( g_acApp, "/dos/WP.COM" );
    Int10( 0x1200, 0x0010, 0x1234 );
    EXPECT_EQ( 0x000a, cpu.get_bx() );
    EXPECT_EQ( 0x1234, cpu.get_cx() );
    strcpy( g_acApp, "/dos/Qc.Exe" );
    Int10( 0x1200, 0x0010, 0x1234 );
    EXPECT_EQ( 0x0010, cpu.get_bx() );
    EXPECT_EQ( 3, cpu.get_cx() );
    strcpy( g_acApp, "/dos/OTHER.EXE" );
    Int10( 0x1200, 0x0010, 0x1234 );
    EXPECT_EQ( 0, cpu.get_bx() );
    EXPECT_EQ( 3, cpu.get_cx() );
}

TEST_F( VideoBios, FontInformationForFiftyRows )
{
    SwitchTo80xRows();
    Int10( 0x1112 );
    EXPECT_EQ( 50, GetScreenRows() );
    Int10( 0x1130 );
    EXPECT_EQ( 49, cpu.dl() );
    EXPECT_EQ( 8, cpu.get_cx() );
    EXPECT_EQ( 0x0050, cpu.get_es() );
}

TEST_F( VideoBios, UnservedFunctionsLeaveRegistersAlone )
{
    Int10( 0x3312, 0x3456, 0x789a, 0xbcde );
    EXPECT_EQ( 0x3312, cpu.get_ax() );
    EXPECT_EQ( 0x3456, cpu.get_bx() );
    EXPECT_EQ( 0x789a, cpu.get_cx() );
    EXPECT_EQ( 0xbcde, cpu.get_dx() );
}

TEST_F( VideoBios, OffScreenCursorsAndWindowsStayInsideThePage )
{
    SwitchTo80xRows();
    std::vector<uint8_t> beyond( GetVideoMem( 0 ) + 4000, GetVideoMem( 0 ) + 0x4000 );
    SetCursorPosition( 0, { 250, 250 } );
    Int10( 0x0e41 );
    Int10( 0x0942, 0x0007, 1 );
    output_character( 'C' );
    Int10( 0x0601, 0x0700, 0x0000, 0xffff );
    Int10( 0x0701, 0x0700, 0xf0f0, 0xffff );
    Int10( 0x0600, 0x0700, 0x0000, 0xffff );
    EXPECT_TRUE( std::equal( beyond.begin(), beyond.end(), GetVideoMem( 0 ) + 4000 ) );
}

TEST_F( VideoBios, BadActivePageByteIsPageZero )
{
    SwitchTo80xRows();
    *BiosByte( BiosOffsetActivePage ) = 0xee;
    output_character( 'Z' );
    EXPECT_EQ( 'Z', Cell( 0, 0 )[ 0 ] );
    EXPECT_TRUE( UpdateDisplay() );
}
} // namespace
