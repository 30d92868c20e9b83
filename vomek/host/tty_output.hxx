#pragma once
// Standard output in tty mode: the program's bytes as a stream.

#include <cstdint>

// One byte of program output. On a terminal that shows Unicode (a UTF-8 locale, the Windows
// console), bytes 80h-FFh are shown as their code page 437 glyphs, as a DOS screen shows them; a
// file or pipe gets the byte itself.
void HostWriteProgramByte( uint8_t byte );
void HostFlushStdout();
