#include "frontend/run.hxx"
#include "host/moxtrace.hxx"
#include "state/process_state.hxx"

#include <cstdio>
#include <exception>
#include <new>

namespace
{
void Report( const char * format, const char * text )
{
    tracer.Trace( format, text );
    fflush( stdout );
    fprintf( stderr, format, text );
}
} // namespace

int main( int argc, char * argv[] )
{
    try
    {
        return RunEmulator( argc, argv );
    }
    catch ( std::bad_alloc & e )
    {
        Report( "caught exception bad_alloc -- out of RAM. If in TEPLA or SORDA use -h or -m to add RAM. %s\n", e.what() );
    }
    catch ( std::exception & e )
    {
        Report( "caught a standard execption: %s\n", e.what() );
    }
    catch ( ... )
    {
        Report( "caught a generic exception\n", "" );
    }
    FinishRun();
    return g_appTerminationReturnCode;
}
