// The keys typed on the terminal, in the queue that the host's reader fills (key_input.hxx).

#include "host/console_input.hxx"

#include "host/key_input.hxx"
#include "host/mox_os.hxx"

namespace
{
// Never destroyed: the peek thread and the exit-time restore may still use it while static
// objects are being destroyed.
ConsoleInputQueue & s_queue = *new ConsoleInputQueue;
} // namespace

// Standard input stays what it was at start-up for the whole run; asked on every keyboard poll.
bool HostStdinIsTerminal()
{
    static const bool terminal = HostStdinIsConsole();
    return terminal;
}

void SetInterruptKeyHandler( ConsoleControlHandler handler ) { s_queue.SetInterruptKeyHandler( handler ); }

bool OfferInterruptEvent( int controlType ) { return s_queue.OfferInterrupt( controlType ); }

bool HostConsoleInputWaiting()
{
    PumpKeyInput( s_queue, 0 );
    return s_queue.Count() > 0;
}

bool HostWaitForConsoleInput( uint32_t timeout_ms )
{
    if ( s_queue.Count() == 0 )
        PumpKeyInput( s_queue, (int) timeout_ms );
    return s_queue.Count() > 0;
}

size_t HostConsoleInputCount()
{
    PumpKeyInput( s_queue, 0 );
    return s_queue.Count();
}

size_t HostPeekConsoleInput( HostKeyEvent * out, size_t max ) { return s_queue.Peek( out, max ); }
size_t HostReadConsoleInput( HostKeyEvent * out, size_t max ) { return s_queue.Read( out, max ); }
void HostFlushConsoleInput() { s_queue.Clear(); }
