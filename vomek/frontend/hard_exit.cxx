#include "cpu/i8086.hxx"
#include "frontend/globals.hxx"
#include "frontend/version.hxx"
#include "host/mox_con.hxx"
#include "host/moxtrace.hxx"

#include <cstdio>
#include <cstdlib>

void i8086_hard_exit( const char * message )
{
    g_consoleConfig.RestoreConsole( false );
    tracer.Trace( "%s", message );
    printf( "%s", message );
    tracer.Trace( "  %s\n", build_string() );
    printf( "  %s\n", build_string() );
    fflush( stdout );
    tracer.Shutdown();
    exit( 1 );
}
