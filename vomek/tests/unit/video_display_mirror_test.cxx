#include "video_test_support.hxx"

#include "host/cp437.hxx"

namespace
{
class DisplayMirror : public EmulatedPcTest
{
protected:
    void SetUp() override
    {
        EmulatedPcTest::SetUp();
        SwitchTo80xRows();
        UpdateDisplay();
        display.writes.clear();
    }
};

TEST_F( DisplayMirror, SwitchOpensTheAreaAndBlanksThePage )
{
    EXPECT_TRUE( g_use80xRowsMode );
    EXPECT_EQ( 1, display.opens );
    EXPECT_EQ( 25, display.openRows );
    EXPECT_EQ( 0x20, Cell( 24, 79 )[ 0 ] );
    EXPECT_EQ( 0x07, Cell( 24, 79 )[ 1 ] );
}

TEST_F( DisplayMirror, OnlyChangedRowsAreWrittenAndASecondUpdateWritesNothing )
{
    WriteText( 3, 0, "three" );
    WriteText( 17, 5, "seventeen" );
    EXPECT_TRUE( DisplayUpdateRequired() );
    EXPECT_TRUE( UpdateDisplay() );
    ASSERT_EQ( 2u, display.writes.size() );
    EXPECT_EQ( 3, display.writes[ 0 ].row );
    EXPECT_EQ( 17, display.writes[ 1 ].row );
    EXPECT_FALSE( UpdateDisplay() );
    EXPECT_EQ( 2u, display.writes.size() );
}

TEST_F( DisplayMirror, ATerminalThatLostItsContentGetsEveryRowAgain )
{
    EXPECT_FALSE( UpdateDisplay() );
    display.redrawRequested = true;
    EXPECT_TRUE( UpdateDisplay() );
    EXPECT_EQ( 25u, display.writes.size() );
}

TEST_F( DisplayMirror, RowsShowCodePage437Glyphs )
{
    Cell( 0, 0 )[ 0 ] = 0x00;
    Cell( 0, 1 )[ 0 ] = 0x1b;
    Cell( 0, 2 )[ 0 ] = 0xe1;
    Cell( 0, 3 )[ 0 ] = 0xc9;
    Cell( 0, 4 )[ 0 ] = 0x7f;
    Cell( 0, 5 )[ 0 ] = 'A';
    Cell( 0, 5 )[ 1 ] = 0x1e;
    UpdateDisplay();
    ASSERT_EQ( 1u, display.writes.size() );
    const auto & cells = display.writes[ 0 ].cells;
    EXPECT_EQ( u' ', cells[ 0 ].glyph );
    EXPECT_EQ( u'\u2190', cells[ 1 ].glyph );
    EXPECT_EQ( u'\u03b2', cells[ 2 ].glyph );
    EXPECT_EQ( u'\u2554', cells[ 3 ].glyph );
    EXPECT_EQ( u'\u2302', cells[ 4 ].glyph );
    EXPECT_EQ( u'A', cells[ 5 ].glyph );
    EXPECT_EQ( 0x1e, cells[ 5 ].attribute );
}

TEST_F( DisplayMirror, NoByteShowsAsAControlCode )
{
    for ( int ch = 0; ch < 256; ch++ )
    {
        char16_t glyph = CP437_to_Unicode[ ch ];
        EXPECT_TRUE( glyph >= 0x20 && !( glyph >= 0x7f && glyph < 0xa0 ) ) << ch;
    }
}

TEST_F( DisplayMirror, ChangingToFiftyRowsRewritesEveryRow )
{
    for ( int row = 0; row < 50; row++ )
        WriteText( row, 0, "-" );
    UpdateDisplay();
    display.writes.clear();
    Int10( 0x1112 );
    EXPECT_EQ( 2, display.opens );
    EXPECT_EQ( 50, display.openRows );
    EXPECT_TRUE( UpdateDisplay() );
    EXPECT_EQ( 50u, display.writes.size() );
}

TEST_F( DisplayMirror, RowWritesLeaveTheCursorOnTheBiosCursor )
{
    SetCursorPosition( 0, { 12, 7 } );
    WriteText( 1, 0, "x" );
    UpdateDisplay();
    EXPECT_EQ( 7, display.cursorRow );
    EXPECT_EQ( 12, display.cursorColumn );
}

TEST_F( DisplayMirror, CursorShapeHidesAndShows )
{
    Int10( 0x0100, 0, 0x2000 );
    EXPECT_FALSE( display.cursorVisible );
    Int10( 0x0100, 0, 0x0607 );
    EXPECT_TRUE( display.cursorVisible );
}

TEST_F( DisplayMirror, SelectingAPageShowsIt )
{
    WriteText( 0, 0, "page one", 0x07, 1 );
    Int10( 0x0501 );
    EXPECT_EQ( 1, GetActiveDisplayPage() );
    ASSERT_FALSE( display.writes.empty() );
    EXPECT_EQ( u'p', display.writes[ 0 ].cells[ 0 ].glyph );
}

TEST_F( DisplayMirror, ScreenDumpPrintsRowsWithText )
{
    WriteText( 2, 0, "hello\x01" );
    Cell( 5, 0 )[ 0 ] = 0xc4; // box line only
    ::testing::internal::CaptureStdout();
    printDisplayBuffer( 0 );
    std::string expected = "  cga memory buffer 0\n    row 02: 'hello" + std::string( 75, ' ' ) + "'\n";
    EXPECT_EQ( expected, ::testing::internal::GetCapturedStdout() );
}

TEST_F( DisplayMirror, ScreenDumpOfBoxLinesIsOnlyTheHeader )
{
    for ( int column = 0; column < 80; column++ )
        Cell( 0, column )[ 0 ] = 0xcd;
    ::testing::internal::CaptureStdout();
    printDisplayBuffer( 0 );
    EXPECT_EQ( "  cga memory buffer 0\n", ::testing::internal::GetCapturedStdout() );
}
} // namespace
