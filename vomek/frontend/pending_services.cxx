// Stand-ins for the parts of the emulated PC that are not built yet: the video BIOS, terminal
// display and keyboard. Each goes when its real definition arrives.

#include "bios/ports_timer.hxx"
#include "bios/keyboard.hxx"
#include "bios/video.hxx"
#include "cpu/i8086.hxx"
#include "frontend/globals.hxx"
#include "host/mox_con.hxx"
#include "host/moxtrace.hxx"

#include <cstdio>

// Terminal display and keyboard.
ConsoleConfiguration g_consoleConfig;
bool g_use80xRowsMode = false;
bool s_firstTimeFlip = true;

void ConsoleConfiguration::EstablishConsoleInput( ConsoleControlHandler ) {}
void ConsoleConfiguration::RestoreConsoleInput() {}
void ConsoleConfiguration::RestoreConsoleOutput( bool ) {}
void ConsoleConfiguration::RestoreConsole( bool ) {}

void UpdateDisplay() {}
bool throttled_kbhit() { return false; }
void PerhapsFlipTo80xRows() { s_firstTimeFlip = false; }
void printDisplayBuffer( uint8_t ) {}

void PeekKeyboardThreadProc( CHostEvent * stop ) { stop->Wait(); }
bool ControlHandlerProc( int ) { return false; }

bool g_int16_1_loop = false;
void handle_int_16( uint8_t ) {}
void consume_keyboard() {}
void InjectKeystrokes() {}
bool peek_keyboard( uint8_t &, uint8_t & ) { return false; }
bool peek_keyboard( bool, bool, bool ) { return false; }
uint8_t get_keyboard_flags_depressed() { return 0; }

void handle_int_10( uint8_t ) {}
void send_character( uint8_t ch ) { putchar( ch ); }
void output_character( uint8_t ch )
{
    send_character( ch );
    fflush( stdout );
}
void output_string( const char * p, size_t len )
{
    for ( size_t i = 0; i < len; i++ )
        output_character( (uint8_t) p[ i ] );
}

uint32_t GetBiosDailyTimer() { return 0; }
void SleepAndScheduleInterruptCheck() {}

