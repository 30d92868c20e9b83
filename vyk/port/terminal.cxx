#include "port/terminal.hxx"

#include <termios.h>
#include <unistd.h>

namespace vyk {

bool IsTerminal( TerminalStream stream )
{
    return isatty( stream == TerminalStream::Output ? STDOUT_FILENO : STDERR_FILENO ) != 0;
}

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
