#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "host_files.hxx"
#include "run.hxx"

int main( int argc, char ** argv )
{
    try {
        const paglon::ExitCode code = paglon::runPaglon( paglon::hostArguments( argc, argv ) );
        std::fflush( stdout );
        return static_cast<int>( code );
    } catch( const std::bad_alloc & ) {
        std::fputs( "Fehler: zu wenig Speicher\n", stdout );
        return static_cast<int>( paglon::ExitCode::FileFailure );
    }
}
