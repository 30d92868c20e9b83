#include "frontend/run.hxx"
#include "host/mox_os.hxx"
#include "host/moxtrace.hxx"
#include "host/tty_output.hxx"
#include "state/process_state.hxx"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace
{
void Report( const char * format, const char * text )
{
    tracer.Trace( format, text );
    HostFlushStdout();
    fprintf( stderr, format, text );
}
} // namespace

int main( int argc, char * argv[] )
{
    try
    {
        std::vector<std::string> arguments = HostStartProcess( argc, argv );
        std::vector<char *> pointers;
        for ( std::string & argument : arguments )
            pointers.push_back( argument.data() );
        pointers.push_back( nullptr );
        return RunEmulator( (int) arguments.size(), pointers.data() );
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
