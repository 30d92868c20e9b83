// The reader of the console that gives the keys: its input records, taken while the console input
// handle is signalled, become key events in the queue. The console itself reports scan codes and
// the Shift, Ctrl and Alt state, so nothing needs decoding.

#include "host/console_input.hxx"

#include "host/cp437.hxx"
#include "host/key_input.hxx"
#include "host/terminal_restore.hxx"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <windows.h>

namespace
{
std::mutex & s_readMutex = *new std::mutex; // never destroyed, as the queue

// The console opened for keys (CONIN$) once redirected input is used up.
std::atomic<HANDLE> s_openedConsole { nullptr };

// Standard input when it is a console, else the console once opened; nullptr for none.
HANDLE KeyInputHandle()
{
    static const bool stdinConsole = HostStdinIsTerminal();
    return stdinConsole ? GetStdHandle( STD_INPUT_HANDLE ) : s_openedConsole.load();
}

// The mode raw input replaced, for the restore action (which may run on a console event thread).
HANDLE s_savedHandle = nullptr;
DWORD s_savedMode = 0;

void PutInputModeBack() { SetConsoleMode( s_savedHandle, s_savedMode ); }

constexpr DWORD ModifierBits = RIGHT_ALT_PRESSED | LEFT_ALT_PRESSED | RIGHT_CTRL_PRESSED | LEFT_CTRL_PRESSED | SHIFT_PRESSED;
static_assert( RightAltPressed == RIGHT_ALT_PRESSED && LeftAltPressed == LEFT_ALT_PRESSED &&
               RightCtrlPressed == RIGHT_CTRL_PRESSED && LeftCtrlPressed == LEFT_CTRL_PRESSED && ShiftPressed == SHIFT_PRESSED );

// False for a character that code page 437 has no byte for, which no DOS program could take, and
// for an event that names no key.
bool ToKeyEvent( const KEY_EVENT_RECORD & record, HostKeyEvent & key )
{
    key.keyDown = true;
    key.scancode = (uint8_t) record.wVirtualScanCode;
    key.controlKeyState = (uint16_t) ( record.dwControlKeyState & ModifierBits );
    char16_t unicode = (char16_t) record.uChar.UnicodeChar;
    int character = unicode < 0x80 ? unicode : UnicodeToCP437( unicode );
    if ( character < 0 )
        return false;
    key.character = (uint8_t) character;
    // A console fed by a terminal may know the key but not its character (Esc in Wine's), or the
    // key or the character but not the scan code.
    if ( 0 == key.character && VK_ESCAPE == record.wVirtualKeyCode )
        key.character = 0x1b;
    if ( 0 == key.scancode )
        key.scancode = (uint8_t) MapVirtualKeyW( record.wVirtualKeyCode, MAPVK_VK_TO_VSC );
    if ( 0 == key.scancode && key.character > 0 && key.character < 0x80 )
        key.scancode = ascii_to_scancode[ key.character ];
    // Neither a key nor a character (a sequence the console could not place): nothing to report.
    return 0 != key.scancode || 0 != key.character;
}
} // namespace

void PumpKeyInput( ConsoleInputQueue & queue, int timeout_ms )
{
    HANDLE console = KeyInputHandle();
    if ( !console )
        return;
    // Waiting without holding the reader's lock lets the other thread take what has arrived
    // meanwhile. A handle that cannot be waited on is a console gone: then the wait just sleeps.
    if ( timeout_ms > 0 && WAIT_FAILED == WaitForSingleObject( console, (DWORD) timeout_ms ) )
    {
        Sleep( (DWORD) timeout_ms );
        return;
    }

    std::lock_guard<std::mutex> lock( s_readMutex );
    DWORD waiting = 0;
    while ( GetNumberOfConsoleInputEvents( console, &waiting ) && waiting > 0 )
    {
        INPUT_RECORD records[ 64 ];
        DWORD got = 0;
        if ( !ReadConsoleInputW( console, records, std::min<DWORD>( waiting, 64 ), &got ) || 0 == got )
            return;
        // Key releases, mouse, focus and window events tell a DOS program nothing.
        for ( DWORD i = 0; i < got; i++ )
        {
            if ( KEY_EVENT != records[ i ].EventType || !records[ i ].Event.KeyEvent.bKeyDown )
                continue;
            HostKeyEvent key;
            if ( !ToKeyEvent( records[ i ].Event.KeyEvent, key ) )
                continue;
            for ( WORD repeat = std::max<WORD>( records[ i ].Event.KeyEvent.wRepeatCount, 1 ); repeat > 0; repeat-- )
                queue.Push( key );
        }
    }
}

bool HostKeysFromTerminal() { return nullptr != KeyInputHandle(); }

bool HostOpenKeyTerminal()
{
    if ( HostKeysFromTerminal() )
        return true;
    HANDLE console = CreateFileW( L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr );
    if ( INVALID_HANDLE_VALUE == console )
        return false;
    DWORD mode;
    if ( !GetConsoleMode( console, &mode ) )
    {
        CloseHandle( console );
        return false;
    }
    s_openedConsole = console;
    return true;
}

bool HostEnterRawKeyInput( unsigned & oldMode, unsigned & newMode )
{
    HANDLE console = KeyInputHandle();
    DWORD saved;
    if ( !console || !GetConsoleMode( console, &saved ) )
        return false;
    // Every key arrives as its own event: no line editing, no echo, Ctrl-C as a key (the
    // interrupt key handler takes it from the queue), and no terminal sequences instead of keys.
    DWORD raw = saved &
        ~(DWORD) ( ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT |
                   ENABLE_VIRTUAL_TERMINAL_INPUT );
    ForgetInputRestore();
    s_savedHandle = console;
    s_savedMode = saved;
    RememberInputRestore( PutInputModeBack );
    InstallTerminalRestoreHandlers();
    SetConsoleMode( console, raw );
    oldMode = saved;
    newMode = raw;
    return true;
}

void HostLeaveRawKeyInput()
{
    ForgetInputRestore();
    if ( s_savedHandle )
        PutInputModeBack();
}
