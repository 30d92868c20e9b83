#include "port/controlling_terminal.hxx"

#include "port/ansi_renderer.hxx"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace vyk {

namespace {

constexpr const char * EnterScreen = "\x1b[?1049h\x1b[?25l\x1b[2J";
constexpr const char * LeaveScreen = "\x1b[0m\x1b[?25h\x1b[?1049l";

// One terminal per process: what the restore paths need, in plain statics so that a signal
// handler can reach them.
int s_fd = -1;
termios s_saved{};
bool s_onScreen = false;
std::unique_ptr<AnsiRenderer> s_renderer;
struct sigaction s_previous[32];
constexpr int Signals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE };

void Restore()
{
    if ( s_fd < 0 )
        return;
    if ( s_onScreen )
    {
        const ssize_t ignored = ::write( s_fd, LeaveScreen, std::strlen( LeaveScreen ) );
        (void) ignored;
        s_onScreen = false;
    }
    tcsetattr( s_fd, TCSANOW, &s_saved );
}

void RestoreOnSignal( int signal )
{
    Restore();
    // Hand on to whoever handled the signal before (the serial line restores its tty too).
    sigaction( signal, &s_previous[signal], nullptr );
    raise( signal );
}

void Write( std::string_view bytes )
{
    while ( !bytes.empty() )
    {
        const ssize_t n = ::write( s_fd, bytes.data(), bytes.size() );
        if ( n < 0 )
        {
            if ( errno == EINTR || errno == EAGAIN )
            {
                pollfd p{ s_fd, POLLOUT, 0 };
                poll( &p, 1, 100 );
                continue;
            }
            return;
        }
        bytes.remove_prefix( static_cast<std::size_t>( n ) );
    }
}

bool TrueColour()
{
    const char * colourTerm = std::getenv( "COLORTERM" );
    return colourTerm && ( std::strstr( colourTerm, "truecolor" ) || std::strstr( colourTerm, "24bit" ) );
}

} // namespace

std::optional<ControllingTerminal> ControllingTerminal::open()
{
    if ( s_fd >= 0 )
        return std::nullopt;
    const int fd = ::open( "/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC );
    if ( fd < 0 )
        return std::nullopt;
    // A program started in the background would be stopped by its first change of the
    // terminal: it runs as without a screen instead.
    if ( tcgetpgrp( fd ) != getpgrp() || tcgetattr( fd, &s_saved ) != 0 )
    {
        ::close( fd );
        return std::nullopt;
    }
    termios raw = s_saved;
    raw.c_lflag &= static_cast<tcflag_t>( ~( ICANON | ECHO ) );
    raw.c_iflag &= static_cast<tcflag_t>( ~( IXON | ICRNL ) );
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr( fd, TCSANOW, &raw );
    s_fd = fd;
    std::atexit( Restore );
    for ( int signal : Signals )
    {
        struct sigaction action = {};
        action.sa_handler = RestoreOnSignal;
        sigemptyset( &action.sa_mask );
        sigaction( signal, &action, &s_previous[signal] );
    }
    return ControllingTerminal();
}

ControllingTerminal::~ControllingTerminal()
{
    if ( !owner_ )
        return;
    Restore();
    for ( int signal : Signals )
        sigaction( signal, &s_previous[signal], nullptr );
    ::close( s_fd );
    s_fd = -1;
    s_renderer.reset();
}

void ControllingTerminal::enterScreen()
{
    Write( EnterScreen );
    s_onScreen = true;
    s_renderer = std::make_unique<AnsiRenderer>( TrueColour() ? ColourDepth::TrueColour : ColourDepth::Standard16 );
}

void ControllingTerminal::show( const ScreenFrame & screen )
{
    if ( !s_renderer )
        return;
    const std::string update = s_renderer->render( screen );
    if ( !update.empty() )
        Write( update );
}

std::string ControllingTerminal::readKeys()
{
    char buffer[64];
    const ssize_t n = ::read( s_fd, buffer, sizeof buffer );
    return n > 0 ? std::string( buffer, static_cast<std::size_t>( n ) ) : std::string();
}

void ControllingTerminal::beep() { Write( "\a" ); }

} // namespace vyk
