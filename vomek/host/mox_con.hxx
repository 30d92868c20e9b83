#pragma once
// The host terminal: what the emulator changes in it, and putting it back.

#include <cstdint>

using ConsoleControlHandler = bool ( * )( int controlType );

class ConsoleConfiguration
{
public:
    void EstablishConsoleInput( ConsoleControlHandler handler );
    void RestoreConsoleInput();
    void RestoreConsoleOutput( bool clearScreen );
    void RestoreConsole( bool clearScreen );
};

extern ConsoleConfiguration g_consoleConfig;
extern bool g_use80xRowsMode;
extern bool s_firstTimeFlip;

void UpdateDisplay();
bool throttled_kbhit();
void PerhapsFlipTo80xRows();
void printDisplayBuffer( uint8_t page );
