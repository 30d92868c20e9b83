#pragma once
// Text for people (messages, prompts, the help) on standard output, in the form the host shows;
// host/posix and host/windows hold the two ways. The formatted text never passes here.

#include <string_view>

namespace paglon {

// Writes code page 437 text to standard output. POSIX: UTF-8 when the locale says so, whether
// standard output is a terminal, a pipe or a file, as in every other Linux program; otherwise
// the bytes as they are. Windows: on a console as UTF-16, so any console code page shows it;
// into a file or a pipe in the console's output code page (without a console, the OEM one).
void writeMessage( std::string_view cp437 );

// The system this build is for, as the banner names it.
std::string_view hostSystemName();

// The POSIX decision, from the locale variables (the first one set counts).
bool localeUsesUtf8( const char * lcAll, const char * lcCtype, const char * lang );

}
