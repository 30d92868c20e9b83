// Int 21h character input and output. Input never blocks on the host: the waiting functions
// continue in built-in 8086 routines that poll int 16h, so timer and keyboard interrupts are
// served while the program waits.

#include "bios/kbd_buffer.hxx"
#include "bios/keyboard.hxx"
#include "bios/ports_timer.hxx"
#include "bios/video.hxx"
#include "cpu/i8086.hxx"
#include "cpu/memory_map.hxx"
#include "dos/console_output.hxx"
#include "dos/int21_services.hxx"
#include "frontend/globals.hxx"
#include "host/dos_names.hxx"
#include "host/mox_con.hxx"
#include "host/moxtrace.hxx"
#include "machine/builtin_routines.hxx"
#include "machine/console_break.hxx"

#include <cstdio>
#include <string>

namespace
{
bool s_midScancodeRead = false;   // mid_scancode_read: the next 06h returns the scan code

void ClearKeyboardBuffer()
{
    CKbdBuffer keys;
    while ( !keys.IsEmpty() )
        keys.RemoveKey();
}

void PrepareKeyboardRead()
{
    i8086::setmbyte( BiosDataSegment, BiosOffsetKeyboardFlags, get_keyboard_flags_depressed() );
    if ( g_use80xRowsMode )
        UpdateDisplay();
    InjectKeystrokes();
}

char Printable( uint8_t ch ) { return ( ch >= 0x20 && ch <= 0x7e ) ? (char) ch : ' '; }

bool AppNameEndsWith( const char * suffix )
{
    std::string app( g_acApp ), tail( suffix );
    return app.size() >= tail.size() && EqualsIgnoringCase( app.substr( app.size() - tail.size() ), tail );
}
} // namespace

void DosReadKeyWithEcho()
{
    BeginConsoleRead();
    PrepareKeyboardRead();
    invoke_assembler_routine( g_int21_1_seg );
}

void DosOutputCharacter()
{
    uint8_t ch = cpu.dl();
    tracer.Trace( "  output char %d == %#02x == '%c'\n", ch, ch, Printable( ch ) );
    WriteConsoleCharacter( ch );
}

void DosDirectConsoleIO()
{
    uint8_t dl = cpu.dl();
    if ( 0xff != dl )
    {
        tracer.Trace( "    direct console output %02x, '%c'\n", dl, Printable( dl ) );
        send_character( dl );
        fflush( stdout );
        return;
    }
    InjectKeystrokes();
    CKbdBuffer keys;
    if ( keys.IsEmpty() )
    {
        cpu.set_zero( true );
        cpu.set_al( 0 );
        if ( AppNameEndsWith( "mp.com" ) )
            SleepAndScheduleInterruptCheck();
        return;
    }
    cpu.set_zero( false );
    tracer.Trace( "  direct console io 6. mid_scancode_read: %d\n", s_midScancodeRead );
    if ( s_midScancodeRead )
    {
        s_midScancodeRead = false;
        cpu.set_al( keys.CurScancode() );
        keys.RemoveKey();
    }
    else
    {
        cpu.set_al( keys.CurAsciiChar() );
        if ( 0 != cpu.al() )
            keys.RemoveKey();
        else
            s_midScancodeRead = true;
    }
    tracer.Trace( "    set al to %02x\n", cpu.al() );
}

// 07h and 08h differ only in that 08h checks for Ctrl-C.
void DosReadKeyWithoutEcho()
{
    if ( 0x08 == cpu.ah() )
        BeginConsoleRead();
    PrepareKeyboardRead();
    invoke_assembler_routine( g_int21_8_seg );
}

void DosPrintString()
{
    uint32_t start = i8086::flat_linear( cpu.get_ds(), cpu.get_dx() );
    uint32_t end = start;
    while ( end < MemorySize && '$' != memory[ end ] && 0 != memory[ end ] )
        end++;
    if ( end >= MemorySize || 0 == memory[ end ] )
        return;   // no "$" before a zero byte: DOS prints nothing
    for ( uint32_t a = start; a < end; a++ )
        WriteConsoleCharacter( memory[ a ] );
}

void DosBufferedInput()
{
    BeginConsoleRead();
    invoke_assembler_routine( g_int21_a_seg );
}

void DosInputStatus()
{
    InjectKeystrokes();
    cpu.set_al( CKbdBuffer().IsEmpty() ? 0 : 0xff );
}

// Type-ahead is discarded from the BIOS buffer too, and the loop is bounded, so that a host
// queue that keeps reporting keys cannot hold the program forever.
void DosFlushInputAndExecute()
{
    constexpr int MaxFlushRounds = 64;
    for ( int round = 0; round < MaxFlushRounds; round++ )
    {
        ClearKeyboardBuffer();
        if ( !peek_keyboard( false, false, false ) )
            break;
        consume_keyboard();
    }
    ClearKeyboardBuffer();
    if ( 0x0c == cpu.al() )
        return;   // would recurse for ever
    cpu.set_ah( cpu.al() );
    tracer.Trace( "  recursing to int 0x21 with command %#x\n", cpu.ah() );
    i8086_invoke_syscall( 0x21 );
}
