// What the POSIX and Windows console layers share: the queue that key events from either host go
// through, and the rows of a screen worth keeping after the run.

#include "host/console_input_queue.hxx"
#include "host/terminal_display.hxx"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Every control type offered to one of the two handlers below. It is shared by the tests, so each
// test that checks it clears it first.
std::vector<int> s_offered;

// Returning true claims the interrupt, so the key that caused it must not reach the queue as well.
bool TakeInterrupt( int controlType )
{
    s_offered.push_back( controlType );
    return true;
}

bool DeclineInterrupt( int controlType )
{
    s_offered.push_back( controlType );
    return false;
}

// Sizes the buffer by the number of waiting events, so one read empties the queue.
std::vector<HostKeyEvent> Drain( ConsoleInputQueue & queue )
{
    std::vector<HostKeyEvent> keys( queue.Count() );
    queue.Read( keys.data(), keys.size() );
    return keys;
}

const HostKeyEvent KeyA { true, 0x1e, 'a', 0 };
const HostKeyEvent ControlC { true, 0x2e, 0x03, LeftCtrlPressed };
// With Alt held the same character and scan code count as an ordinary key and must not be offered
// to the handler.
const HostKeyEvent AltControlC { true, 0x2e, 0x03, LeftCtrlPressed | LeftAltPressed };

// One key pushed with a given handler installed; a null handler means that nobody can take the
// interrupt.
struct PushCase
{
    const char * name;
    ConsoleControlHandler handler;
    HostKeyEvent key;
    bool queued;    // the key reaches the queue
    size_t offered; // times the handler was asked
};

class PushedKeys : public ::testing::TestWithParam<PushCase>
{};

TEST_P( PushedKeys, ReachTheQueueUnlessTheInterruptHandlerTakesThem )
{
    const PushCase & c = GetParam();
    s_offered.clear();
    ConsoleInputQueue queue;
    queue.SetInterruptKeyHandler( c.handler );
    queue.Push( c.key );
    auto keys = Drain( queue );
    // Has to stop the test on a mismatch, because the check below reads the first element.
    ASSERT_EQ( c.queued ? 1u : 0u, keys.size() );
    if ( c.queued )
    {
        EXPECT_EQ( c.key, keys[ 0 ] );
    }
    EXPECT_EQ( c.offered, s_offered.size() );
}

// Control-C disappears just when a handler exists and accepts it. If the handler declines or there
// is none, the key is queued like any other.
INSTANTIATE_TEST_SUITE_P( Cases, PushedKeys,
                          ::testing::Values( PushCase { "PlainKey", TakeInterrupt, KeyA, true, 0 },
                                             PushCase { "ControlCTaken", TakeInterrupt, ControlC, false, 1 },
                                             PushCase { "ControlCDeclined", DeclineInterrupt, ControlC, true, 1 },
                                             PushCase { "ControlCWithoutHandler", nullptr, ControlC, true, 0 },
                                             PushCase { "AltControlCIsAKey", TakeInterrupt, AltControlC, true, 0 } ),
                          []( const ::testing::TestParamInfo<PushCase> & param ) { return std::string( param.param.name ); } );

TEST( PushedKeys, KeepTheirOrder )
{
    ConsoleInputQueue queue;
    HostKeyEvent keyB { true, 0x30, 'b', 0 };
    queue.Push( KeyA );
    queue.Push( keyB );
    auto keys = Drain( queue );
    ASSERT_EQ( 2u, keys.size() );
    EXPECT_EQ( KeyA, keys[ 0 ] );
    EXPECT_EQ( keyB, keys[ 1 ] );
}

TEST( HostInterruptEvents, GoToTheHandlerWithTheirType )
{
    ConsoleInputQueue queue;
    // With no handler set, an interrupt is reported as not taken, so the caller learns that nobody
    // dealt with it.
    EXPECT_FALSE( queue.OfferInterrupt( ControlCEvent ) );
    s_offered.clear();
    queue.SetInterruptKeyHandler( DeclineInterrupt );
    EXPECT_FALSE( queue.OfferInterrupt( 1 ) );
    queue.SetInterruptKeyHandler( TakeInterrupt );
    EXPECT_TRUE( queue.OfferInterrupt( ControlCEvent ) );
    // The handler sees the type it was offered, unchanged and in order. The offer made before a
    // handler was set leaves no trace.
    EXPECT_EQ( ( std::vector<int> { 1, ControlCEvent } ), s_offered );
}

struct KeptRowsCase
{
    const char * name;
    int markedRow; // -1: none
    DisplayCell mark;
    // A count and not an index: a mark on row 2 means that rows 0 to 2 are kept, which is 3.
    int expectedRows;
};

class KeptRows : public ::testing::TestWithParam<KeptRowsCase>
{};

TEST_P( KeptRows, EndAtTheLastRowShowingAnything )
{
    const KeptRowsCase & c = GetParam();
    ShownRows shown;
    shown.Reset( 5 );
    if ( c.markedRow >= 0 )
        shown.cells[ c.markedRow ][ 40 ] = c.mark;
    EXPECT_EQ( c.expectedRows, shown.ShowingAnything() );
}

// A space shows something only through its background. Attribute 10h has a background colour and
// keeps the row, while 0Fh is a bright foreground on black, which a space can't show.
INSTANTIATE_TEST_SUITE_P( Cases, KeptRows,
                          ::testing::Values( KeptRowsCase { "AllBlank", -1, {}, 0 },
                                             KeptRowsCase { "GlyphOnRow2", 2, { u'x', 0x07 }, 3 },
                                             KeptRowsCase { "BackgroundOnLastRow", 4, { u' ', 0x10 }, 5 },
                                             KeptRowsCase { "BrightSpaceIsBlank", 3, { u' ', 0x0f }, 0 } ),
                          []( const ::testing::TestParamInfo<KeptRowsCase> & param ) { return std::string( param.param.name ); } );
} // namespace
