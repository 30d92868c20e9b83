// The terminal on standard output as the display: the alternate screen while the program runs,
// one write per row, and the restore action registered for the signal handlers.

#include "host/terminal_display.hxx"

#include "host/moxtrace.hxx"
#include "host/terminal_render.hxx"
#include "host/terminal_restore.hxx"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{
// Writes all of `bytes` to fd, going on after interruptions; false on an error. Async-signal-safe.
bool WriteFully( int fd, const char * bytes, size_t length )
{
    while ( length > 0 )
    {
        ssize_t written = write( fd, bytes, length );
        if ( written < 0 )
        {
            if ( EINTR == errno )
                continue;
            return false;
        }
        bytes += written;
        length -= (size_t) written;
    }
    return true;
}

// False when the bytes could not all be written; errno tells why.
bool WriteAll( const std::string & bytes )
{
    // Anything the C library still holds for standard output belongs before this.
    fflush( stdout );
    return WriteFully( STDOUT_FILENO, bytes.data(), bytes.size() );
}

// The restore action of the full screen; it may run in a signal handler.
void LeaveFullScreen() { WriteFully( STDOUT_FILENO, LeaveFullScreenSequence, strlen( LeaveFullScreenSequence ) ); }

volatile sig_atomic_t s_resized = 0;

extern "C" void NoteResize( int ) { s_resized = 1; }

class VtTerminalDisplay final : public TerminalDisplay
{
public:
    void Open( int rows ) override
    {
        shown.Reset( rows );
        // Redirected output gets no escape sequences at all; -m shows the screen instead.
        active = isatty( STDOUT_FILENO );
        if ( !active )
            return;
        depth = ColourDepthFromEnvironment( getenv( "COLORTERM" ) );
        MeasureTerminal();
        struct sigaction action = {};
        action.sa_handler = NoteResize;
        sigemptyset( &action.sa_mask );
        action.sa_flags = SA_RESTART;
        sigaction( SIGWINCH, &action, nullptr );
        RememberOutputRestore( LeaveFullScreen );
        WriteAll( std::string( EnterFullScreenSequence ) + ClearScreenSequence );
    }

    void Close( bool clearScreen, bool keepContent ) override
    {
        if ( !active )
            return;
        active = false;
        ForgetOutputRestore();
        std::string out = std::string( clearScreen ? ClearScreenSequence : "" ) + LeaveFullScreenSequence;
        if ( keepContent )
            out += RenderLastContent();
        WriteAll( out );
    }

    void WriteRow( int row, const DisplayCell ( &cells )[ DisplayColumns ], int cursorRow, int cursorColumn ) override
    {
        if ( !active || !shown.Keep( row, cells ) )
            return;
        // Rows and columns beyond a smaller terminal are left out rather than piled onto its
        // last row or column.
        if ( row >= terminalRows )
            return;
        ClipToTerminal( cursorRow, cursorColumn );
        if ( !WriteAll( RenderRow( row, cells, cursorRow, cursorColumn, depth, terminalColumns ) ) )
            tracer.Trace( "writeconsole failed row %u with error %d\n", (unsigned) row, errno );
    }

    void MoveCursor( int row, int column ) override
    {
        if ( !active )
            return;
        ClipToTerminal( row, column );
        WriteAll( CursorEscape( row, column ) );
    }

    void ShowCursor( bool visible ) override
    {
        if ( active )
            WriteAll( visible ? ShowCursorSequence : HideCursorSequence );
    }

    bool TakeRedrawRequest() override
    {
        if ( !active || !s_resized )
            return false;
        s_resized = 0;
        MeasureTerminal();
        WriteAll( ClearScreenSequence ); // a resized terminal may keep stray parts of old rows
        return true;
    }

private:
    // The terminal's size; a terminal that cannot tell counts as large enough.
    void MeasureTerminal()
    {
        winsize size {};
        bool known = 0 == ioctl( STDOUT_FILENO, TIOCGWINSZ, &size ) && size.ws_row > 0 && size.ws_col > 0;
        terminalRows = known ? size.ws_row : ShownRows::Max;
        terminalColumns = known ? std::min<int>( size.ws_col, DisplayColumns ) : DisplayColumns;
    }

    void ClipToTerminal( int & row, int & column ) const
    {
        row = std::min( row, terminalRows - 1 );
        column = std::min( column, terminalColumns - 1 );
    }

    // The rows down to the last one that shows anything, as lines of the normal screen.
    std::string RenderLastContent() const
    {
        int rows = shown.ShowingAnything();
        std::string out;
        for ( int row = 0; row < rows; row++ )
            out += RenderCells( shown.cells[ row ], depth ) + "\r\n";
        return out;
    }

    ShownRows shown;
    int terminalRows = ShownRows::Max;
    int terminalColumns = DisplayColumns;
    bool active = false;
    ColourDepth depth = ColourDepth::Sixteen;
};
} // namespace

// Never destroyed: the console configuration restores through it from its own destructor at
// process exit, whatever the order in which static objects go.
TerminalDisplay & HostTerminalDisplay()
{
    static VtTerminalDisplay & terminal = *new VtTerminalDisplay;
    return terminal;
}
