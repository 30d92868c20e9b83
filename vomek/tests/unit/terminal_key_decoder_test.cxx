/*
 * Checks how bytes from a terminal become PC key events, first through the stateless decoder and
 * then through the queue that feeds it. The decoder reports how many bytes it used and, where
 * there is one, the key; using none means that more bytes are needed. Its last argument says that
 * the wait for more is over, which settles whether an ESC stands alone. The queue keeps unfinished
 * bytes between calls and takes the time as an argument, so these tests run without sleeping.
 */
#include "host/console_input_queue.hxx"
#include "host/key_decoder.hxx"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace
{
constexpr uint16_t Shift = ShiftPressed, Ctrl = LeftCtrlPressed, Alt = LeftAltPressed;

struct DecodeCase
{
    const char * name;
    // A std::string holds its own length, so the input may contain a zero byte.
    std::string bytes;
    size_t consumed;
    bool hasKey;
    uint8_t scancode, character;
    uint16_t state;
};

// GoogleTest finds this overload by argument type and prints the case's name in failure messages
// instead of raw escape bytes.
void PrintTo( const DecodeCase & c, std::ostream * os ) { *os << c.name; }

// For input that is one whole key: the expected count is the full length. It is read before the
// string is moved from, after which its size can't be relied on.
DecodeCase K( const char * name, std::string bytes, uint8_t scan, uint8_t ch, uint16_t state = 0 )
{
    size_t n = bytes.size();
    return { name, std::move( bytes ), n, true, scan, ch, state };
}

// For input that is used up without giving a key. The count is passed in, as it shows that the
// decoder skips the whole sequence and doesn't leave its tail to be read as typed characters.
DecodeCase NoKey( const char * name, std::string bytes, size_t consumed )
{
    return { name, std::move( bytes ), consumed, false, 0, 0, 0 };
}

class Decoder : public ::testing::TestWithParam<DecodeCase>
{};

TEST_P( Decoder, CompleteSequences )
{
    const DecodeCase & c = GetParam();
    DecodedInput got = DecodeTerminalInput( (const uint8_t *) c.bytes.data(), c.bytes.size(), false );
    EXPECT_EQ( c.consumed, got.consumed );
    // ASSERT stops here on a mismatch, because the checks below dereference the key.
    ASSERT_EQ( c.hasKey, got.key.has_value() );
    if ( c.hasKey )
    {
        EXPECT_EQ( c.scancode, got.key->scancode );
        EXPECT_EQ( c.character, got.key->character );
        EXPECT_EQ( c.state, got.key->controlKeyState );
        EXPECT_TRUE( got.key->keyDown );
    }
}

// The modifier number in a sequence is 1 plus Shift 1, Alt 2 and Ctrl 4: "1;5A" is 5 - 1 = 4,
// Ctrl+Up, and 8 - 1 = 7 is all three. An ESC in front of another key adds Alt. Characters outside
// ASCII arrive as UTF-8 and leave as code page 437 with scancode 0, so C3 A4 becomes 84h. CtrlAt
// needs the counted string constructor, as a literal would end at its zero byte. The names become
// test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, Decoder,
    ::testing::Values( K( "Letter", "a", 0x1e, 'a' ), K( "CapitalLetter", "A", 0x1e, 'A', Shift ), K( "Digit", "7", 0x08, '7' ),
                       K( "ShiftedSymbol", "%", 0x06, '%', Shift ), K( "Space", " ", 0x39, ' ' ), K( "Enter", "\r", 0x1c, 0x0d ),
                       K( "Tab", "\t", 0x0f, 0x09 ), K( "BackspaceDel", "\x7f", 0x0e, 0x08 ),
                       K( "BackspaceCtrlH", "\x08", 0x0e, 0x08 ), K( "CtrlA", "\x01", 0x1e, 0x01, Ctrl ),
                       K( "CtrlC", "\x03", 0x2e, 0x03, Ctrl ), K( "CtrlZ", "\x1a", 0x2c, 0x1a, Ctrl ),
                       K( "CtrlEnter", "\n", 0x1c, 0x0a, Ctrl ), K( "CtrlSix", "\x1e", 0x07, 0x00, Ctrl ),
                       K( "CtrlBackslash", "\x1c", 0x2b, 0x1c, Ctrl ), K( "CtrlAt", std::string( 1, '\0' ), 0x03, 0x00, Ctrl ),
                       K( "Up", "\x1b[A", 0x48, 0 ), K( "Down", "\x1b[B", 0x50, 0 ), K( "Right", "\x1b[C", 0x4d, 0 ),
                       K( "Left", "\x1b[D", 0x4b, 0 ), K( "HomeCsi", "\x1b[H", 0x47, 0 ), K( "EndCsi", "\x1b[F", 0x4f, 0 ),
                       K( "UpSs3", "\x1bOA", 0x48, 0 ), K( "HomeSs3", "\x1bOH", 0x47, 0 ), K( "HomeTilde", "\x1b[1~", 0x47, 0 ),
                       K( "EndTilde", "\x1b[4~", 0x4f, 0 ), K( "Insert", "\x1b[2~", 0x52, 0 ), K( "Delete", "\x1b[3~", 0x53, 0 ),
                       K( "PageUp", "\x1b[5~", 0x49, 0 ), K( "PageDown", "\x1b[6~", 0x51, 0 ), K( "F1Ss3", "\x1bOP", 0x3b, 0 ),
                       K( "F4Ss3", "\x1bOS", 0x3e, 0 ), K( "F1LinuxConsole", "\x1b[[A", 0x3b, 0 ), K( "F5", "\x1b[15~", 0x3f, 0 ),
                       K( "F6", "\x1b[17~", 0x40, 0 ), K( "F10", "\x1b[21~", 0x44, 0 ), K( "F11", "\x1b[23~", 0x57, 0 ),
                       K( "F12", "\x1b[24~", 0x58, 0 ), K( "ShiftF1", "\x1b[1;2P", 0x3b, 0, Shift ),
                       K( "CtrlF1", "\x1b[1;5P", 0x3b, 0, Ctrl ), K( "AltF1", "\x1b[1;3P", 0x3b, 0, Alt ),
                       K( "CtrlF12", "\x1b[24;5~", 0x58, 0, Ctrl ), K( "ShiftF5", "\x1b[15;2~", 0x3f, 0, Shift ),
                       K( "CtrlUp", "\x1b[1;5A", 0x48, 0, Ctrl ), K( "CtrlAltShiftRight", "\x1b[1;8C", 0x4d, 0, Shift | Alt | Ctrl ),
                       K( "ShiftTab", "\x1b[Z", 0x0f, 0x09, Shift ), K( "AltX", "\x1bx", 0x2d, 'x', Alt ),
                       K( "AltCapitalX", "\x1bX", 0x2d, 'X', Alt | Shift ), K( "AltUp", "\x1b\x1b[A", 0x48, 0, Alt ),
                       K( "CtrlAltA", "\x1b\x01", 0x1e, 0x01, Alt | Ctrl ),
                       K( "ModifyOtherKeysCtrlOne", "\x1b[27;5;49~", 0x02, '1', Ctrl ),
                       K( "Utf8UmlautToCp437", "\xc3\xa4", 0x00, 0x84 ), K( "Utf8SharpS", "\xc3\x9f", 0x00, 0xe1 ),
                       NoKey( "UnknownCsi", "\x1b[200~", 6 ), NoKey( "CursorReportIsNoKey", "\x1b[?1;2c", 7 ),
                       NoKey( "Utf8WithoutCp437Glyph", "\xe2\x82\xac", 3 ), NoKey( "StrayContinuationByte", "\x80", 1 ) ),
    []( const auto & test ) { return std::string( test.param.name ); } );

struct IncompleteCase
{
    const char * name;
    std::string bytes;
};

void PrintTo( const IncompleteCase & c, std::ostream * os ) { *os << c.name; }

class IncompleteSequence : public ::testing::TestWithParam<IncompleteCase>
{};

// Nothing may be used up while the input could still grow into a longer sequence; otherwise the
// bytes that follow would be decoded without their beginning.
TEST_P( IncompleteSequence, WaitsForMore )
{
    const std::string & bytes = GetParam().bytes;
    EXPECT_EQ( 0u, DecodeTerminalInput( (const uint8_t *) bytes.data(), bytes.size(), false ).consumed );
}

// Each entry is a proper beginning of a valid sequence: "ESC [ 1 ; 5" lacks only its final letter,
// and C3 is the first of two UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P( Table, IncompleteSequence,
                          ::testing::Values( IncompleteCase { "LoneEsc", "\x1b" }, IncompleteCase { "CsiStart", "\x1b[" },
                                             IncompleteCase { "CsiParameters", "\x1b[1;5" }, IncompleteCase { "Ss3Start", "\x1bO" },
                                             IncompleteCase { "AltPrefixedCsi", "\x1b\x1b[" },
                                             IncompleteCase { "Utf8Lead", "\xc3" } ),
                          []( const auto & test ) { return std::string( test.param.name ); } );

TEST( DecoderAfterTheWait, LoneEscIsEsc )
{
    const uint8_t esc = 0x1b;
    // With true for the last argument, the same single byte that waits in the table above is now
    // the Esc key.
    DecodedInput got = DecodeTerminalInput( &esc, 1, true );
    ASSERT_TRUE( got.key.has_value() );
    EXPECT_EQ( 1u, got.consumed );
    EXPECT_EQ( 0x01, got.key->scancode );
    EXPECT_EQ( 0x1b, got.key->character );
    EXPECT_EQ( 0, got.key->controlKeyState );
}

// The first ESC acts as the Alt prefix of the second, so two bytes give one key and not two
// presses of Esc.
TEST( DecoderAfterTheWait, EscEscIsAltEsc )
{
    const uint8_t bytes[] = { 0x1b, 0x1b };
    DecodedInput got = DecodeTerminalInput( bytes, 2, true );
    ASSERT_TRUE( got.key.has_value() );
    EXPECT_EQ( 2u, got.consumed );
    EXPECT_EQ( 0x01, got.key->scancode );
    EXPECT_EQ( Alt, got.key->controlKeyState );
}

using Clock = ConsoleInputQueue::Clock;

// Takes out all the finished keys. Bytes of an unfinished sequence aren't counted and stay in the
// queue.
std::vector<HostKeyEvent> Drain( ConsoleInputQueue & queue )
{
    std::vector<HostKeyEvent> keys( queue.Count() );
    queue.Read( keys.data(), keys.size() );
    return keys;
}

TEST( InputQueue, SplitSequenceIsJoined )
{
    ConsoleInputQueue queue;
    Clock::time_point t0 {};
    queue.Feed( (const uint8_t *) "\x1b[", 2, t0 );
    EXPECT_EQ( 0u, queue.Count() );
    // The second piece completes ESC [ 1;5A, which is Ctrl+Up, and the b after it is a key of its
    // own. Without the kept bytes, "1;5A" would come out as typed text.
    queue.Feed( (const uint8_t *) "1;5Ab", 5, t0 + std::chrono::milliseconds( 5 ) );
    auto keys = Drain( queue );
    ASSERT_EQ( 2u, keys.size() );
    EXPECT_EQ( 0x48, keys[ 0 ].scancode );
    EXPECT_EQ( Ctrl, keys[ 0 ].controlKeyState );
    EXPECT_EQ( 'b', keys[ 1 ].character );
}

TEST( InputQueue, LoneEscArrivesAfterTheWait )
{
    ConsoleInputQueue queue;
    Clock::time_point t0 {};
    queue.Feed( (const uint8_t *) "\x1b", 1, t0 );
    // Half the wait is too early. The key appears once the full EscapeWait has passed, with that
    // exact moment included, and it is the call to Expire that delivers it, as no further byte
    // arrives.
    queue.Expire( t0 + ConsoleInputQueue::EscapeWait / 2 );
    EXPECT_EQ( 0u, queue.Count() );
    queue.Expire( t0 + ConsoleInputQueue::EscapeWait );
    auto keys = Drain( queue );
    ASSERT_EQ( 1u, keys.size() );
    EXPECT_EQ( 0x1b, keys[ 0 ].character );
    EXPECT_FALSE( queue.HasIncompleteSequence() );
}

// The handler receives only the event type, so its count has to live outside the test, which sets
// it to zero before use.
int s_interruptCalls = 0;
bool CountingHandler( int type )
{
    // The comparison adds 1 for a Ctrl+C event and 0 for another type.
    s_interruptCalls += ControlCEvent == type;
    return true;
}

TEST( InputQueue, CtrlCGoesToTheHandlerInsteadOfTheQueue )
{
    ConsoleInputQueue queue;
    queue.SetInterruptKeyHandler( CountingHandler );
    s_interruptCalls = 0;
    // Four bytes give two handler calls and two keys: both 03h bytes go to the handler, while the
    // a and the z around them stay in order.
    queue.Feed( (const uint8_t *) "a\x03\x03z", 4, Clock::time_point {} );
    EXPECT_EQ( 2, s_interruptCalls );
    auto keys = Drain( queue );
    ASSERT_EQ( 2u, keys.size() );
    EXPECT_EQ( 'a', keys[ 0 ].character );
    EXPECT_EQ( 'z', keys[ 1 ].character );

    // With no handler set, Ctrl+C is queued like other keys, as character 03h.
    queue.SetInterruptKeyHandler( nullptr );
    queue.Feed( (const uint8_t *) "\x03", 1, Clock::time_point {} );
    keys = Drain( queue );
    ASSERT_EQ( 1u, keys.size() );
    EXPECT_EQ( 0x03, keys[ 0 ].character );
}

TEST( InputQueue, PeekKeepsReadTakes )
{
    ConsoleInputQueue queue;
    queue.Feed( (const uint8_t *) "xyz", 3, Clock::time_point {} );
    HostKeyEvent keys[ 10 ];
    // Asking for 10 returns the 3 that are there, and they stay queued. Reading 2 then leaves 1,
    // which Clear drops.
    EXPECT_EQ( 3u, queue.Peek( keys, 10 ) );
    EXPECT_EQ( 2u, queue.Read( keys, 2 ) );
    EXPECT_EQ( 1u, queue.Count() );
    queue.Clear();
    EXPECT_EQ( 0u, queue.Count() );
}
} // namespace
