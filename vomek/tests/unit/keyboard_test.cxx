#include "video_test_support.hxx"

#include "bios/kbd_buffer.hxx"
#include "bios/keyboard.hxx"
#include "bios/ports_timer.hxx"
#include "host/key_decoder.hxx"
#include "state/process_state.hxx"

#include <optional>
#include <string>

#include <ostream>

namespace
{
constexpr uint16_t Shift = ShiftPressed, Ctrl = LeftCtrlPressed, Alt = LeftAltPressed;

class Keyboard : public EmulatedPcTest
{
protected:
    void SetUp() override
    {
        EmulatedPcTest::SetUp();
        g_injectedControlC = 0;
        g_SendControlCInt = false;
        g_int16_1_loop = false;
    }

    static std::optional<uint16_t> Translate( HostKeyEvent event )
    {
        uint8_t ch = 0xee, scan = 0xee;
        if ( !process_key_event( event, ch, scan ) )
            return std::nullopt;
        return (uint16_t) ( ( scan << 8 ) | ch );
    }

    static uint16_t Head() { return load16( BiosByte( BiosOffsetKbdHead ) ); }
    static uint16_t Tail() { return load16( BiosByte( BiosOffsetKbdTail ) ); }
};

struct TranslationCase
{
    const char * name;
    HostKeyEvent event;
    std::optional<uint16_t> key; // (scan << 8) | character
};

void PrintTo( const TranslationCase & c, std::ostream * os ) { *os << c.name; }

class KeyTranslation : public Keyboard, public ::testing::WithParamInterface<TranslationCase>
{};

TEST_P( KeyTranslation, GivesThePcKey )
{
    std::optional<uint16_t> got = Translate( GetParam().event );
    ASSERT_EQ( GetParam().key.has_value(), got.has_value() );
    if ( got )
    {
        EXPECT_EQ( *GetParam().key, *got ) << std::hex << *got;
    }
}

TranslationCase T( const char * name, uint8_t scan, uint8_t ch, uint16_t state, std::optional<uint16_t> key )
{
    return { name, { true, scan, ch, state }, key };
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyTranslation,
    ::testing::Values( T( "ShiftAlone", 0x2a, 0, Shift, std::nullopt ), T( "CtrlAlone", 0x1d, 0, Ctrl, std::nullopt ),
                       T( "PlainLetter", 0x1e, 'a', 0, 0x1e61 ), T( "ShiftF1", 0x3b, 0, Shift, 0x5400 ),
                       T( "CtrlF1", 0x3b, 0, Ctrl, 0x5e00 ), T( "AltF1", 0x3b, 0, Alt, 0x6800 ), T( "F11", 0x57, 0, 0, 0x8500 ),
                       T( "ShiftF12", 0x58, 0, Shift, 0x8800 ), T( "CtrlF12", 0x58, 0, Ctrl, 0x8a00 ),
                       T( "AltF12", 0x58, 0, Alt, 0x8c00 ), T( "AltA", 0x1e, 'a', Alt, 0x1e00 ),
                       T( "AltOne", 0x02, '1', Alt, 0x7800 ), T( "AltZero", 0x0b, '0', Alt, 0x8100 ),
                       T( "AltBackslash", 0x2b, '\\', Alt, 0x2b00 ), T( "AltComma", 0x33, ',', Alt, std::nullopt ),
                       T( "AltEsc", 0x01, 0x1b, Alt, 0x0100 ), T( "AltTab", 0x0f, 0x09, Alt, 0xa500 ),
                       T( "AltUp", 0x48, 0, Alt, 0x9800 ), T( "CtrlSix", 0x07, 0, Ctrl, 0x071e ),
                       T( "CtrlBracket", 0x1a, 0x1b, Ctrl, 0x1a1b ), T( "CtrlOne", 0x02, '1', Ctrl, std::nullopt ),
                       T( "CtrlLetter", 0x2e, 0x03, Ctrl, 0x2e03 ), T( "CtrlTab", 0x0f, 0x09, Ctrl, 0x9400 ),
                       T( "CtrlLeft", 0x4b, 0, Ctrl, 0x7300 ), T( "CtrlKeypadFive", 0x4c, 0, Ctrl, 0x8f00 ),
                       T( "ShiftKeypadSeven", 0x47, 0, Shift, 0x4737 ), T( "ShiftTab", 0x0f, 0x09, Shift, 0x0f00 ),
                       T( "CtrlAltF1", 0x3b, 0, Ctrl | Alt, 0x6800 ), T( "AltGrCharacterStays", 0x10, '@', Ctrl | Alt, 0x1040 ),
                       TranslationCase { "KeyRelease", { false, 0x1e, 'a', 0 }, std::nullopt } ),
    []( const auto & test ) { return std::string( test.param.name ); } );

struct TypedCase
{
    const char * name;
    std::string bytes;
    uint16_t key;
};

void PrintTo( const TypedCase & c, std::ostream * os ) { *os << c.name; }

class TypedOnTheTerminal : public Keyboard, public ::testing::WithParamInterface<TypedCase>
{};

// What a DOS program gets for bytes the terminal sends: decoder and translation together.
TEST_P( TypedOnTheTerminal, ReachesTheProgramAs )
{
    const std::string & bytes = GetParam().bytes;
    DecodedInput decoded = DecodeTerminalInput( (const uint8_t *) bytes.data(), bytes.size(), true );
    ASSERT_TRUE( decoded.key.has_value() );
    std::optional<uint16_t> key = Translate( *decoded.key );
    ASSERT_TRUE( key.has_value() );
    EXPECT_EQ( GetParam().key, *key ) << std::hex << *key;
}

INSTANTIATE_TEST_SUITE_P( Table, TypedOnTheTerminal,
                          ::testing::Values( TypedCase { "Enter", "\r", 0x1c0d }, TypedCase { "Esc", "\x1b", 0x011b },
                                             TypedCase { "Backspace", "\x7f", 0x0e08 }, TypedCase { "Up", "\x1b[A", 0x4800 },
                                             TypedCase { "PageDown", "\x1b[6~", 0x5100 }, TypedCase { "Delete", "\x1b[3~", 0x5300 },
                                             TypedCase { "F1", "\x1bOP", 0x3b00 }, TypedCase { "ShiftF1", "\x1b[1;2P", 0x5400 },
                                             TypedCase { "CtrlF5", "\x1b[15;5~", 0x6200 },
                                             TypedCase { "AltF10", "\x1b[21;3~", 0x7100 }, TypedCase { "F12", "\x1b[24~", 0x8600 },
                                             TypedCase { "AltX", "\x1bx", 0x2d00 }, TypedCase { "CtrlRight", "\x1b[1;5C", 0x7400 },
                                             TypedCase { "CtrlC", "\x03", 0x2e03 }, TypedCase { "CapitalA", "A", 0x1e41 } ),
                          []( const auto & test ) { return std::string( test.param.name ); } );

TEST_F( Keyboard, BufferHoldsFifteenKeys )
{
    CKbdBuffer buffer;
    for ( int i = 0; i < 15; i++ )
        EXPECT_TRUE( buffer.Add( (uint8_t) ( 'a' + i ), 0x10 ) ) << i;
    EXPECT_TRUE( buffer.IsFull() );
    EXPECT_FALSE( buffer.Add( 'z', 0x2c ) );
    EXPECT_EQ( 1u, buffer.FreeSpots() );
    EXPECT_FALSE( Translate( { true, 0x1e, 'a', 0 } ).has_value() );

    cpu.set_cx( 0x2c7a );
    handle_int_16( 0x05 );
    EXPECT_EQ( 1, cpu.al() );

    EXPECT_EQ( 'a', buffer.CurAsciiChar() );
    EXPECT_EQ( 'a', buffer.Consume() );
    EXPECT_EQ( 0x10, buffer.Consume() );
    EXPECT_FALSE( buffer.IsFull() );
}

TEST_F( Keyboard, BufferWrapsAroundTheRing )
{
    CKbdBuffer buffer;
    for ( int round = 0; round < 40; round++ )
    {
        ASSERT_TRUE( buffer.Add( (uint8_t) round, 0x33 ) );
        ASSERT_EQ( round, buffer.CurAsciiChar() );
        ASSERT_EQ( 0x33, buffer.CurScancode() );
        buffer.Consume();
        buffer.Consume();
        ASSERT_TRUE( buffer.IsEmpty() );
        ASSERT_GE( Tail(), 0x1e );
        ASSERT_LT( Tail(), 0x3e );
    }
}

TEST_F( Keyboard, HeadAndTailOutsideTheRingReadAsEmptyAndRestart )
{
    store16( BiosByte( 0x1a ), 0x1234 );
    store16( BiosByte( 0x1c ), 0xfff1 );
    CKbdBuffer buffer;
    EXPECT_TRUE( buffer.IsEmpty() );
    EXPECT_FALSE( buffer.IsFull() );
    EXPECT_TRUE( buffer.Add( 'q', 0x10 ) );
    EXPECT_EQ( 0x1e, Head() );
    EXPECT_EQ( 0x20, Tail() );
    EXPECT_EQ( 'q', buffer.CurAsciiChar() );
}

TEST_F( Keyboard, StoreKeyThenStatusShowsItWithoutTakingIt )
{
    cpu.set_cx( 0x1e61 );
    handle_int_16( 0x05 );
    EXPECT_EQ( 0, cpu.al() );
    handle_int_16( 0x01 );
    EXPECT_FALSE( cpu.get_zero() );
    EXPECT_EQ( 0x1e61, cpu.get_ax() );
    handle_int_16( 0x11 );
    EXPECT_EQ( 0x1e61, cpu.get_ax() );
    EXPECT_FALSE( CKbdBuffer().IsEmpty() );
}

TEST_F( Keyboard, EmptyStatusPollsArmTheIdleSleep )
{
    handle_int_16( 0x01 );
    EXPECT_TRUE( cpu.get_zero() );
    EXPECT_EQ( 0, cpu.ah() );
    EXPECT_TRUE( g_int16_1_loop );
    g_State &= ~stateExitEmulateEarly;
    handle_int_16( 0x01 ); // second empty poll: the idle point, which ends the batch
    EXPECT_TRUE( cpu.get_zero() );
    EXPECT_NE( 0u, g_State & stateExitEmulateEarly );
}

TEST_F( Keyboard, ControlCIsCountedAndBecomesOneKey )
{
    EXPECT_FALSE( ControlHandlerProc( 1 ) );
    EXPECT_EQ( 0u, g_injectedControlC );
    EXPECT_TRUE( ControlHandlerProc( ControlCEvent ) );
    EXPECT_EQ( 1u, g_injectedControlC );
    EXPECT_TRUE( g_SendControlCInt );

    uint8_t ch = 0, scan = 0;
    EXPECT_TRUE( peek_keyboard( ch, scan ) );
    EXPECT_EQ( 0x03, ch );
    EXPECT_EQ( 0x2e, scan );

    consume_keyboard();
    EXPECT_EQ( 0u, g_injectedControlC );
    CKbdBuffer buffer;
    EXPECT_EQ( 0x03, buffer.CurAsciiChar() );
    EXPECT_EQ( 0x2e, buffer.CurScancode() );
    buffer.Consume();
    buffer.Consume();
    EXPECT_TRUE( buffer.IsEmpty() );
}

TEST_F( Keyboard, ShiftStateByteIsRewrittenByEveryCall )
{
    *BiosByte( BiosOffsetKeyboardFlags ) = 0xff;
    handle_int_16( 0x02 );
    EXPECT_EQ( 0, cpu.al() );
    EXPECT_EQ( 0, *BiosByte( BiosOffsetKeyboardFlags ) );
}
} // namespace
