// The keyboard: host key events, replayed keys, Ctrl-C presses and redirected input into the
// BIOS buffer, and int 16h.

#include "bios/keyboard.hxx"

#include "bios/bios_data.hxx"
#include "bios/kbd_buffer.hxx"
#include "bios/ports_timer.hxx"
#include "host/console_input.hxx"
#include "host/mox_con.hxx"
#include "host/mox_durat.hxx"
#include "host/mox_kslog.hxx"
#include "host/moxtrace.hxx"
#include "routines/builtin_routines.hxx"
#include "routines/console_break.hxx"

#include <algorithm>
#include <atomic>
#include <chrono>

bool g_int16_1_loop = false;
std::mutex g_mtxEverything;

namespace
{
using Clock = std::chrono::steady_clock;

constexpr size_t MaxRecordsAtOnce = 10;
constexpr uint8_t ControlCChar = 0x03, ControlCScan = 0x2e;

// The terminal reports no key releases, so the modifiers of the last key stand in for the
// Shift/Ctrl/Alt keys being held; they count as released a moment later.
constexpr auto ModifierHold = std::chrono::milliseconds( 250 );
uint16_t s_lastModifiers = 0;
Clock::time_point s_lastModifiersAt {};

int64_t NanosecondsSince( Clock::time_point then )
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>( Clock::now() - then ).count();
}

void AddOrDrop( uint8_t asciiChar, uint8_t scancode )
{
    if ( !CKbdBuffer().Add( asciiChar, scancode ) )
        tracer.Trace( "  dropping keystroke on the floor because the DOS buffer is full\n" );
}

bool AlwaysTrue() { return true; }
bool ( *s_stdinReadsHostInput )() = AlwaysTrue;

// The redirected key in the BIOS buffer was a lone line feed, turned into Enter.
bool s_bufferedLineFeed = false;

enum class KeySource
{
    Terminal,
    RedirectedInput,
    None
};

// Whether redirected input gives the keys: found on the main thread, which alone changes the
// handles; the peek thread sees the last answer.
std::atomic<bool> s_keysFromRedirectedInput { true };

// Once redirected input has ended or is not the keyboard's, keys come from the controlling
// terminal, where the process has one.
KeySource CurrentKeySource()
{
    static bool triedTerminal = false;
    s_keysFromRedirectedInput = false;
    if ( HostKeysFromTerminal() )
        return KeySource::Terminal;
    if ( s_stdinReadsHostInput() && !HostRedirectedInputAtEof() )
    {
        s_keysFromRedirectedInput = true;
        return KeySource::RedirectedInput;
    }
    if ( !triedTerminal )
    {
        triedTerminal = true;
        if ( HostOpenKeyTerminal() )
        {
            tracer.Trace( "  no more keys from redirected input: reading them from the terminal\n" );
            g_consoleConfig.EstablishConsoleInput( ControlHandlerProc );
            return KeySource::Terminal;
        }
    }
    return KeySource::None;
}

bool PeekHostKey( uint8_t & asciiChar, uint8_t & scancode )
{
    HostKeyEvent records[ MaxRecordsAtOnce ];
    HostConsoleInputCount(); // takes in whatever the terminal has sent
    size_t count = HostPeekConsoleInput( records, MaxRecordsAtOnce );
    if ( 0 == count )
        return false;
    for ( size_t i = 0; i < count; i++ )
        if ( process_key_event( records[ i ], asciiChar, scancode ) )
        {
            tracer.Trace( "    peeked ascii %02x = '%c', scancode %02x\n", asciiChar,
                          asciiChar >= 0x20 && asciiChar < 0x7f ? asciiChar : '.', scancode );
            return true;
        }
    // Nothing usable (or the BIOS buffer is full): don't let such events pile up.
    HostFlushConsoleInput();
    return false;
}
} // namespace

uint8_t get_keyboard_flags_depressed()
{
    if ( NanosecondsSince( s_lastModifiersAt ) > std::chrono::nanoseconds( ModifierHold ).count() )
        return 0;
    uint8_t flags = 0;
    if ( s_lastModifiers & ShiftPressed )
        flags |= 0x02;
    if ( s_lastModifiers & CtrlPressed )
        flags |= 0x04;
    if ( s_lastModifiers & AltPressed )
        flags |= 0x08;
    return flags;
}

bool peek_keyboard( uint8_t & asciiChar, uint8_t & scancode )
{
    std::lock_guard<std::mutex> lock( g_mtxEverything );
    if ( g_keyStrokes.KeystrokeAvailable() )
    {
        uint16_t key = g_keyStrokes.Peek();
        tracer.Trace( "peeked keystroke %04x\n", key );
        asciiChar = (uint8_t) key;
        scancode = (uint8_t) ( key >> 8 );
        return true;
    }
    if ( 0 != g_injectedControlC )
    {
        asciiChar = ControlCChar;
        scancode = ControlCScan;
        return true;
    }
    return PeekHostKey( asciiChar, scancode );
}

bool peek_keyboard( bool throttle, bool sleep_on_throttle, bool update_display )
{
    static Clock::time_point lastLook {};
    static Clock::time_point lastRefresh {};
    if ( throttle && NanosecondsSince( lastLook ) <= 99'999'999 )
    {
        if ( update_display && g_use80xRowsMode && NanosecondsSince( lastRefresh ) > 332'999'999 )
        {
            lastRefresh = Clock::now();
            UpdateDisplay();
        }
        if ( sleep_on_throttle )
        {
            tracer.Trace( "sleeping in peek_keyboard\n" );
            g_heventKeyStroke.Wait( 1 );
        }
        return false;
    }
    lastLook = Clock::now();
    uint8_t asciiChar, scancode;
    return peek_keyboard( asciiChar, scancode );
}

void EndRunIfNoKeyCanCome()
{
    if ( KeySource::None != CurrentKeySource() )
        return;
    i8086_hard_exit( s_stdinReadsHostInput() ? "the redirected input ended while the program waited for a key\n"
                                             : "no terminal to read a key from while the program waited for one\n" );
}

void SetStandardInputQuery( bool ( *stdinReadsHostInput )() ) { s_stdinReadsHostInput = stdinReadsHostInput; }

void InjectKeystrokes()
{
    CKbdBuffer buffer;
    while ( g_keyStrokes.KeystrokeAvailable() && !buffer.IsFull() )
    {
        tracer.Trace( "keystrokes in read buffer available: %zd\n", g_keyStrokes.Count() );
        uint16_t key = g_keyStrokes.Peek();
        g_keyStrokes.ConsumeNext();
        tracer.Trace( "injecting keystroke %04x from log file\n", key );
        buffer.Add( (uint8_t) key, (uint8_t) ( key >> 8 ) );
    }

    while ( 0 != g_injectedControlC && !buffer.IsFull() )
    {
        tracer.Trace( "injecting controlc count %d\n", (int) g_injectedControlC.load() );
        g_injectedControlC--;
        g_keyStrokes.Append( ( ControlCScan << 8 ) | ControlCChar );
        buffer.Add( ControlCChar, ControlCScan );
    }

    if ( KeySource::RedirectedInput == CurrentKeySource() && buffer.IsEmpty() )
    {
        int got = redirected_getkey();
        if ( got < 0 )
            return;
        // The whole byte is the character: code page 437 text above 7Fh must arrive intact.
        // Such characters have no key of their own, so they come with scan code 0.
        uint8_t ch = (uint8_t) got;
        s_bufferedLineFeed = s_convert_redirected_LF_to_CR && 0x0a == ch;
        if ( s_bufferedLineFeed )
            ch = 0x0d;
        uint8_t scancode = ch < 0x80 ? ascii_to_scancode[ ch ] : 0;
        tracer.Trace( "  adding redirected character %02x to keyboard buffer\n", ch );
        g_keyStrokes.Append( (uint16_t) ( ( scancode << 8 ) | ch ) );
        buffer.Add( ch, scancode );
    }
}

bool TakeControlCPress()
{
    uint32_t presses = g_injectedControlC;
    while ( 0 != presses && !g_injectedControlC.compare_exchange_weak( presses, presses - 1 ) )
        ;
    return 0 != presses;
}

size_t TakeBufferedKeysAsInput( uint8_t * out, size_t max )
{
    size_t got = 0;
    for ( CKbdBuffer keys; got < max && !keys.IsEmpty(); )
    {
        uint8_t ch = keys.CurAsciiChar();
        keys.RemoveKey();
        if ( 0x0d == ch && s_bufferedLineFeed )
        {
            ch = 0x0a;
            s_bufferedLineFeed = false;
        }
        out[ got++ ] = ch;
    }
    return got;
}

void consume_keyboard()
{
    std::lock_guard<std::mutex> lock( g_mtxEverything );
    InjectKeystrokes();

    size_t waiting = HostConsoleInputCount();
    CKbdBuffer buffer;
    if ( 0 == waiting || buffer.IsFull() )
        return;
    size_t toRead = std::min( waiting, MaxRecordsAtOnce );
    if ( !buffer.IsEmpty() )
        toRead = std::min<size_t>( toRead, buffer.FreeSpots() );
    tracer.Trace( "    free spots in kbd buffer: %u. head %02x, tail %02x\n", buffer.FreeSpots(),
                  load16( BiosByte( BiosOffsetKbdHead ) ), load16( BiosByte( BiosOffsetKbdTail ) ) );

    HostKeyEvent records[ MaxRecordsAtOnce ];
    tracer.Trace( "    %llu consume_keyboard calling ReadConsole\n", (unsigned long long) time_since_last() );
    size_t got = HostReadConsoleInput( records, toRead );
    tracer.Trace( "    %llu consume_keyboard ReadConsole returned %d, %d events\n", (unsigned long long) time_since_last(), 1,
                  (int) got );
    for ( size_t i = 0; i < got; i++ )
    {
        uint8_t asciiChar, scancode;
        if ( !process_key_event( records[ i ], asciiChar, scancode ) )
            continue;
        tracer.Trace( "    consumed ascii %02x, scancode %02x\n", asciiChar, scancode );
        s_lastModifiers = records[ i ].controlKeyState;
        s_lastModifiersAt = Clock::now();
        g_keyStrokes.Append( (uint16_t) ( ( scancode << 8 ) | asciiChar ) );
        AddOrDrop( asciiChar, scancode );
    }
}

void KeyStatusPollFoundNothing()
{
    if ( g_int16_1_loop )
        SleepAndScheduleInterruptCheck();
    else
        g_int16_1_loop = true;
}

void handle_int_16( uint8_t ah )
{
    *BiosByte( BiosOffsetKeyboardFlags ) = get_keyboard_flags_depressed();
    CKbdBuffer buffer;
    switch ( ah )
    {
        case 0x00:
        case 0x10:
            if ( g_use80xRowsMode )
                UpdateDisplay();
            InjectKeystrokes();
            // The wait runs as 8086 code, so timer and keyboard interrupts go on meanwhile.
            invoke_assembler_routine( g_int16_0_seg );
            break;
        case 0x01:
        case 0x11:
            cpu.set_ah( 0 );
            if ( g_use80xRowsMode && throttled_UpdateDisplay( 50 ) )
                g_int16_1_loop = false;
            InjectKeystrokes();
            if ( !buffer.IsEmpty() && ControlCChar == buffer.CurAsciiChar() && ConsoleReadInProgress() )
            {
                buffer.RemoveKey();
                RaiseConsoleBreak();
                break;
            }
            if ( buffer.IsEmpty() )
            {
                if ( CalledFromBuiltinRoutine() )
                    EndRunIfNoKeyCanCome();
                cpu.set_zero( true );
                KeyStatusPollFoundNothing();
                tracer.Trace( "  returning zero flag true; no character available\n" );
            }
            else
            {
                cpu.set_zero( false );
                cpu.set_al( buffer.CurAsciiChar() );
                cpu.set_ah( buffer.CurScancode() );
                tracer.Trace( "  returning zero flag false; char available, ax %04x, ascii '%c'\n", cpu.get_ax(),
                              cpu.al() >= 0x20 && cpu.al() < 0x7f ? cpu.al() : '.' );
            }
            break;
        case 0x02:
            cpu.set_al( *BiosByte( BiosOffsetKeyboardFlags ) );
            tracer.Trace( "  keyboard flag status: %02x\n", cpu.al() );
            break;
        case 0x05:
            if ( buffer.IsFull() )
            {
                cpu.set_al( 1 );
                tracer.Trace( "  keyboard buffer full; can't store character\n" );
            }
            else
            {
                buffer.Add( cpu.cl(), cpu.ch() );
                cpu.set_al( 0 );
                tracer.Trace( "  successfully stored keystroke in buffer\n" );
            }
            break;
        case 0x55: break;
        default: tracer.Trace( "unhandled int16 command %u == %02x\n", ah, ah ); break;
    }
}

void PeekKeyboardThreadProc( CHostEvent * stop )
{
    for ( ;; )
    {
        // Keys may move from redirected input to the terminal during the run.
        const bool terminal = HostKeysFromTerminal();
        // While a key is announced and not yet taken there is nothing to watch for.
        bool woken = false;
        if ( g_KbdPeekAvailable || !terminal )
        {
            if ( stop->Wait( 20 ) )
                return;
        }
        else
        {
            woken = HostWaitForConsoleInput( 20 );
            if ( stop->Wait( 0 ) )
                return;
        }
        if ( g_KbdPeekAvailable )
            continue;

        bool available;
        if ( terminal )
        {
            uint8_t asciiChar, scancode;
            available = peek_keyboard( asciiChar, scancode );
        }
        else
            available = CKbdBuffer().IsEmpty() && s_keysFromRedirectedInput && HostRedirectedInputAvailable();
        if ( !available )
            continue;
        tracer.Trace( "%llu async thread (woken via %s) noticed that a keystroke is available\n",
                      (unsigned long long) time_since_last(), woken ? "console input" : "timeout" );
        g_KbdPeekAvailable = true;
        g_heventKeyStroke.Set();
        cpu.exit_emulate_early();
    }
}
