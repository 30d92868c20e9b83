#include "cpu/i8086.hxx"
#include "frontend/version.hxx"
#include "host/mox_con.hxx"
#include "host/moxtrace.hxx"
#include "host/tty_output.hxx"
#include "state/process_state.hxx"

#include <cstdio>
#include <cstdlib>

// The message is vomek's, not the DOS program's: it goes to standard error, after whatever the
// program wrote to standard output before it.
void i8086_hard_exit( const char * message )
{
    g_consoleConfig.RestoreConsole( false );
    HostFlushStdout();
    tracer.Trace( "%s", message );
    fprintf( stderr, "%s", message );
    tracer.Trace( "  %s\n", build_string() );
    fprintf( stderr, "  %s\n", build_string() );
    tracer.Shutdown();
    exit( 1 );
}
