// The escape sequences that draw the text screen on a terminal.

#include "port/ansi_renderer.hxx"
#include "screen/text_screen.hxx"

#include <gtest/gtest.h>

namespace vyk {
namespace {

TEST( AnsiRenderer, ColoursInBothDepths )
{
    TextScreen screen;
    screen.put( 3, 2, "A░", 0x1E ); // yellow on blue
    AnsiRenderer standard( ColourDepth::Standard16 );
    const std::string s = standard.render( screen.frame() );
    EXPECT_NE( s.find( "\x1b[0;93;44mA\xe2\x96\x91" ), std::string::npos );
    AnsiRenderer full( ColourDepth::TrueColour );
    EXPECT_NE( full.render( screen.frame() ).find( "\x1b[0;38;2;255;255;85;48;2;0;0;170mA" ), std::string::npos );
}

TEST( AnsiRenderer, OnlyChangesAreWrittenAgain )
{
    TextScreen screen;
    AnsiRenderer renderer( ColourDepth::Standard16 );
    renderer.render( screen.frame() );
    EXPECT_EQ( renderer.render( screen.frame() ), "" );
    screen.putCharacter( 10, 5, U'x', 0x70 );
    EXPECT_EQ( renderer.render( screen.frame() ), "\x1b[5;10H\x1b[0;30;47mx\x1b[?25l" );
    screen.setCursor( CursorPosition{ 42, 20 } );
    EXPECT_EQ( renderer.render( screen.frame() ), "\x1b[20;42H\x1b[?25h" );
}

} // namespace
} // namespace vyk
