#include "host/terminal_render.hxx"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
struct AttributeCase
{
    uint8_t attribute;
    ColourDepth depth;
    const char * escape;
};

void PrintTo( const AttributeCase & c, std::ostream * os ) { *os << "attribute " << (int) c.attribute; }

class AttributeColours : public ::testing::TestWithParam<AttributeCase>
{};

TEST_P( AttributeColours, UseThePcPalette )
{
    EXPECT_EQ( GetParam().escape, AttributeEscape( GetParam().attribute, GetParam().depth ) );
}

INSTANTIATE_TEST_SUITE_P( Table, AttributeColours,
                          ::testing::Values( AttributeCase { 0x1e, ColourDepth::TrueColour, "\x1b[38;2;255;255;0;48;2;0;0;128m" },
                                             AttributeCase { 0x07, ColourDepth::TrueColour, "\x1b[38;2;192;192;192;48;2;0;0;0m" },
                                             AttributeCase { 0x4f, ColourDepth::TrueColour, "\x1b[38;2;255;255;255;48;2;128;0;0m" },
                                             AttributeCase { 0x83, ColourDepth::TrueColour, "\x1b[38;2;0;128;128;48;2;128;128;128m" },
                                             AttributeCase { 0x1e, ColourDepth::Sixteen, "\x1b[93;44m" },
                                             AttributeCase { 0x07, ColourDepth::Sixteen, "\x1b[37;40m" },
                                             AttributeCase { 0x4c, ColourDepth::Sixteen, "\x1b[91;41m" },
                                             AttributeCase { 0xf1, ColourDepth::Sixteen, "\x1b[34;107m" } ) );

TEST( ColourDepth, TrueColourOnlyWhenAnnounced )
{
    EXPECT_EQ( ColourDepth::TrueColour, ColourDepthFromEnvironment( "truecolor" ) );
    EXPECT_EQ( ColourDepth::TrueColour, ColourDepthFromEnvironment( "24bit" ) );
    EXPECT_EQ( ColourDepth::Sixteen, ColourDepthFromEnvironment( nullptr ) );
    EXPECT_EQ( ColourDepth::Sixteen, ColourDepthFromEnvironment( "" ) );
}

DisplayCell Blank( uint8_t attribute = 0x07 ) { return { u' ', attribute }; }

TEST( RenderRow, PositionsColoursOnChangeAndPutsTheCursorBack )
{
    DisplayCell cells[ DisplayColumns ];
    for ( DisplayCell & cell : cells )
        cell = Blank();
    cells[ 0 ] = { u'\u2554', 0x1e };
    cells[ 1 ] = { u'\u03b2', 0x1e };
    std::string out = RenderRow( 4, cells, 10, 20, ColourDepth::Sixteen );
    std::string expected = "\x1b[5;1H\x1b[93;44m\xe2\x95\x94\xce\xb2\x1b[37;40m" + std::string( 78, ' ' ) + "\x1b[0m\x1b[11;21H";
    EXPECT_EQ( expected, out );
}

TEST( RenderRow, CutsTheRowForANarrowerTerminal )
{
    DisplayCell cells[ DisplayColumns ];
    for ( DisplayCell & cell : cells )
        cell = { u'x', 0x07 };
    EXPECT_EQ( "\x1b[1;1H\x1b[37;40mxxx\x1b[0m\x1b[1;3H", RenderRow( 0, cells, 0, 2, ColourDepth::Sixteen, 3 ) );
}

TEST( RenderRow, NeverSendsControlCodes )
{
    DisplayCell cells[ DisplayColumns ];
    const char16_t hostile[] = { 0x1b, 0x07, 0x0d, 0x0a, 0x9b, 0x7f, 0x00, 0x85 };
    for ( int i = 0; i < DisplayColumns; i++ )
        cells[ i ] = { hostile[ i % 8 ], 0x07 };
    std::string out = RenderRow( 0, cells, 0, 0, ColourDepth::TrueColour );
    // The only ESC bytes are the ones of the sequences the renderer writes itself.
    size_t escapes = 0;
    for ( unsigned char c : out )
    {
        EXPECT_TRUE( c >= 0x20 || 0x1b == c ) << (int) c;
        escapes += 0x1b == c;
    }
    EXPECT_EQ( 4u, escapes );
    for ( int c1 = 0x80; c1 < 0xa0; c1++ )
        EXPECT_EQ( std::string::npos, out.find( std::string { '\xc2', (char) c1 } ) ) << c1;
}
} // namespace
