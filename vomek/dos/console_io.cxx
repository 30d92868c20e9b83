// Int 21h character input and output, through handles 0 and 1 as in DOS. On the console, input
// never blocks on the host: the waiting functions continue in built-in 8086 routines that poll
// int 16h, so timer and keyboard interrupts are served while the program waits. When handle 0
// stands for a file, they read it at once and never wait: at its end a read gets Ctrl-Z.

#include "bios/kbd_buffer.hxx"
#include "bios/keyboard.hxx"
#include "bios/video.hxx"
#include "cpu/i8086.hxx"
#include "cpu/memory_map.hxx"
#include "dos/console_output.hxx"
#include "dos/entry_io.hxx"
#include "dos/int21_services.hxx"
#include "host/mox_con.hxx"
#include "host/moxtrace.hxx"
#include "host/tty_output.hxx"
#include "routines/builtin_routines.hxx"
#include "routines/console_break.hxx"

#include <algorithm>
#include <cstdio>

namespace
{
bool s_midScancodeRead = false; // mid_scancode_read: the next 06h returns the scan code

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

constexpr uint8_t EndOfFileCharacter = 0x1a;

uint8_t ReadFileCharacter( FileEntry & file )
{
    int byte = ReadConsoleByteFromFile( file );
    return byte < 0 ? EndOfFileCharacter : (uint8_t) byte;
}

// 0Ah from a file: the line up to its CR, as much as the buffer holds, echoed like typed keys.
void ReadLineFromFile( FileEntry & file )
{
    uint16_t ds = cpu.get_ds(), dx = cpu.get_dx();
    uint8_t room = i8086::mbyte( ds, dx );
    if ( 0 == room )
        return;
    uint8_t line[ 256 ];
    uint8_t count = 0;
    for ( int byte = ReadConsoleByteFromFile( file ); byte >= 0 && '\r' != byte; byte = ReadConsoleByteFromFile( file ) )
        if ( count + 1 < room )
            line[ count++ ] = (uint8_t) byte;
    for ( uint8_t i = 0; i < count; i++ )
        i8086::setmbyte( ds, (uint16_t) ( dx + 2 + i ), line[ i ] );
    i8086::setmbyte( ds, (uint16_t) ( dx + 2 + count ), '\r' );
    i8086::setmbyte( ds, (uint16_t) ( dx + 1 ), count );
    line[ count ] = '\r';
    WriteStandardOutput( line, (uint16_t) ( count + 1 ) );
}

char Printable( uint8_t ch ) { return ( ch >= 0x20 && ch <= 0x7e ) ? (char) ch : ' '; }
} // namespace

void DosReadKeyWithEcho()
{
    if ( FileEntry * file = FileOfHandle( 0 ) )
    {
        uint8_t ch = ReadFileCharacter( *file );
        WriteStandardOutput( &ch, 1 );
        cpu.set_al( ch );
        return;
    }
    BeginConsoleRead();
    PrepareKeyboardRead();
    invoke_assembler_routine( g_int21_1_seg );
}

void DosOutputCharacter()
{
    uint8_t ch = cpu.dl();
    tracer.Trace( "  output char %d == %#02x == '%c'\n", ch, ch, Printable( ch ) );
    WriteStandardOutput( &ch, 1 );
}

void DosDirectConsoleIO()
{
    uint8_t dl = cpu.dl();
    if ( 0xff != dl )
    {
        tracer.Trace( "    direct console output %02x, '%c'\n", dl, Printable( dl ) );
        FileEntry * out = EntryOfHandle( 1 );
        if ( out && !IsConsoleOutput( *out ) )
            WriteToEntry( *out, &dl, 1 );
        else if ( out )
        {
            send_character( dl );
            HostFlushStdout();
        }
        return;
    }
    if ( FileEntry * file = FileOfHandle( 0 ) )
    {
        int byte = ReadConsoleByteFromFile( *file );
        cpu.set_zero( byte < 0 );
        cpu.set_al( byte < 0 ? 0 : (uint8_t) byte );
        return;
    }
    InjectKeystrokes();
    CKbdBuffer keys;
    if ( keys.IsEmpty() )
    {
        cpu.set_zero( true );
        cpu.set_al( 0 );
        KeyStatusPollFoundNothing();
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
    if ( FileEntry * file = FileOfHandle( 0 ) )
    {
        cpu.set_al( ReadFileCharacter( *file ) );
        return;
    }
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
        return; // no "$" before a zero byte: DOS prints nothing
    WriteStandardOutput( memory + start, (uint16_t) std::min<uint32_t>( end - start, 0xffff ) );
}

void DosBufferedInput()
{
    if ( FileEntry * file = FileOfHandle( 0 ) )
    {
        ReadLineFromFile( *file );
        return;
    }
    BeginConsoleRead();
    invoke_assembler_routine( g_int21_a_seg );
}

void DosInputStatus()
{
    if ( FileEntry * file = FileOfHandle( 0 ) )
    {
        cpu.set_al( ConsoleByteWaitingInFile( *file ) ? 0xff : 0 );
        return;
    }
    InjectKeystrokes();
    bool empty = CKbdBuffer().IsEmpty();
    cpu.set_al( empty ? 0 : 0xff );
    if ( empty )
        KeyStatusPollFoundNothing();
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
        return; // would recurse for ever
    cpu.set_ah( cpu.al() );
    tracer.Trace( "  recursing to int 0x21 with command %#x\n", cpu.ah() );
    i8086_invoke_syscall( 0x21 );
}
