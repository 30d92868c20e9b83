#include "port/terminal.hxx"

#include "port/posix/locale.hxx"
#include "text/cp437.hxx"

#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace vyk {

namespace {

std::FILE * Stream( TerminalStream stream ) { return stream == TerminalStream::Output ? stdout : stderr; }

} // namespace

bool IsTerminal( TerminalStream stream )
{
    return isatty( stream == TerminalStream::Output ? STDOUT_FILENO : STDERR_FILENO ) != 0;
}

void WriteText( TerminalStream stream, std::string_view utf8 )
{
    static const bool s_utf8 = LocaleIsUtf8();
    const std::string shown = s_utf8 ? std::string( utf8 ) : Cp437Bytes( utf8 );
    std::fwrite( shown.data(), 1, shown.size(), Stream( stream ) );
}

void FlushText( TerminalStream stream ) { std::fflush( Stream( stream ) ); }

bool ReadKeyPress()
{
    constexpr unsigned char CtrlC = 0x03;
    termios saved{};
    const bool tty = tcgetattr( STDIN_FILENO, &saved ) == 0;
    if ( tty )
    {
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>( ~( ICANON | ECHO | ISIG ) );
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr( STDIN_FILENO, TCSANOW, &raw );
    }
    unsigned char keys[16];
    const ssize_t n = read( STDIN_FILENO, keys, sizeof keys );
    if ( tty )
        tcsetattr( STDIN_FILENO, TCSANOW, &saved );
    return !( n > 0 && keys[0] == CtrlC );
}

} // namespace vyk
