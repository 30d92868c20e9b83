// To a console the program's bytes go as Unicode text (bytes 80h-FFh as their code page 437
// glyphs, as a DOS screen shows them); to a file or a pipe as the bytes themselves.

#include "host/tty_output.hxx"

#include "host/cp437.hxx"

#include <cstdio>
#include <string>
#include <windows.h>

namespace
{
HANDLE Console()
{
    static const HANDLE console = []() -> HANDLE {
        HANDLE out = GetStdHandle( STD_OUTPUT_HANDLE );
        DWORD mode;
        return GetConsoleMode( out, &mode ) ? out : nullptr;
    }();
    return console;
}

// Text for the console, written at the next HostFlushStdout (which every writer asks for soon).
std::wstring s_pending;
constexpr size_t PendingLimit = 4096;

void WritePending()
{
    const wchar_t * text = s_pending.data();
    DWORD left = (DWORD) s_pending.size();
    while ( left > 0 )
    {
        DWORD written = 0;
        if ( !WriteConsoleW( Console(), text, left, &written, nullptr ) || 0 == written )
            break;
        text += written;
        left -= written;
    }
    s_pending.clear();
}

// Whatever is still pending at process exit; destroyed before s_pending, defined above it.
struct PendingAtExit
{
    ~PendingAtExit()
    {
        if ( !s_pending.empty() )
            WritePending();
    }
} s_pendingAtExit;
} // namespace

void HostWriteProgramByte( uint8_t value )
{
    if ( !Console() )
    {
        putchar( value );
        return;
    }
    // Control bytes below 80h keep their effect (line feed, backspace, bell).
    s_pending += value < 0x80 ? (wchar_t) value : (wchar_t) CP437_to_Unicode[ value ];
    if ( s_pending.size() >= PendingLimit )
        HostFlushStdout();
}

void HostFlushStdout()
{
    fflush( stdout );
    if ( !s_pending.empty() )
        WritePending();
}
