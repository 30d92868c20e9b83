#include "frontend/command_line.hxx"

#include "frontend/globals.hxx"
#include "frontend/version.hxx"
#include "host/mox_con.hxx"
#include "host/mox_os.hxx"
#include "host/moxtrace.hxx"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t MaxCommandTail = 126;

const char * const helpOptions[] = {
    "  -b               load/run program as the boot sector at 07c0:0000",
    "  -c               tty mode. don't automatically make text area 80x25.",
    "  -C               make text area 80x25 (not tty mode). also -C:43 -C:50",
    "  -d               don't clear the display on exit",
    "  -e:env,...       define environment variables.",
    "  -f               fill memory blocks with patterns to find app bugs",
    "  -h               load high above 64k and below 0xa0000.",
    "  -i               trace instructions to %s.log.",
    "  -j               app debugging: validate CPU state periodically",
    "  -m               after the app ends, print video memory",
    "  -p               show performance stats on exit.",
    "  -r:root          root folder that maps to C:\\",
    "  -t               enable debug tracing to %s.log",
    "  -s:X             set processor speed in Hz.",
    "                     for 4.77 MHz 8086 use -s:4770000.",
    "                     for 4.77 MHz 8088 use -s:4500000.",
    "  -v               output version information and exit.",
    "  -?               output this help and exit.",
};

const char * const helpExamples[] = {
    "  %s -u -e:include=.\\inc msc.exe demo.c,,\\;",
    "  %s -u -e:lib=.\\lib link.exe demo,,\\;",
    "  %s -u -e:include=.\\inc,lib=.\\lib demo.exe one two three",
    "  %s -r:. QBX",
    "  %s -s:4770000 turbo.com",
};

// DOS style "/x" options clash with absolute host paths. An argument starting with '/' is a
// path when it names something that exists or has another '/' before any ':'.
bool IsOption( const char * arg )
{
    if ( '-' == arg[ 0 ] )
        return true;
    if ( '/' != arg[ 0 ] || HostIsFile( arg ) || HostIsFolder( arg ) )
        return false;
    const char * slash = strchr( arg + 1, '/' );
    const char * colon = strchr( arg + 1, ':' );
    return !slash || ( colon && colon < slash );
}

// The value of a "-x:value" option, or the usage error naming the option letter.
const char * OptionValue( const char * arg, char letter )
{
    if ( ':' != arg[ 2 ] )
    {
        static char message[ 40 ];
        snprintf( message, sizeof message, "colon required after %c argument", letter );
        usage( message );
    }
    return arg + 3;
}

// After a usage error the help goes to standard error, below the error, so that it is seen
// even where the DOS program's output is redirected; asked for, to standard output.
void PrintHelp( const char * error )
{
    g_consoleConfig.RestoreConsole( false );
    FILE * out = error ? stderr : stdout;
    if ( error )
    {
        tracer.Trace( "error: %s\n", error );
        fprintf( out, "error: %s\n", error );
    }
    fprintf( out, "Usage: %s [OPTION]... PROGRAM [ARGUMENT]...\n", g_thisApp );
    fprintf( out, "Emulates an 8086 and MS-DOS 3.30 runtime environment.\n" );
    fprintf( out, "\n" );
    for ( const char * line : helpOptions )
    {
        fprintf( out, line, g_thisApp );
        fprintf( out, "\n" );
    }
    fprintf( out, "\n" );
    fprintf( out, "Examples:\n" );
    for ( const char * line : helpExamples )
    {
        fprintf( out, line, g_thisApp );
        fprintf( out, "\n" );
    }
    fprintf( out, "%s", build_string() );
    fflush( out );
}

// The long options every GNU program answers, with exit code 0 (the DOS-style -? and -v keep 1).
void AnswerLongOption( const char * arg )
{
    if ( 0 == strcmp( arg, "--help" ) )
        PrintHelp( nullptr );
    else if ( 0 == strcmp( arg, "--version" ) )
        printf( "vomek %s\n%s", package_version(), build_string() );
    else
        return;
    fflush( stdout );
    exit( 0 );
}
} // namespace

void usage( const char * error )
{
    PrintHelp( error );
    exit( 1 );
}

std::string BuildCommandTail( int argc, char * argv[], int firstArgument )
{
    std::string tail;
    for ( int i = firstArgument; i < argc; i++ )
    {
        size_t length = strlen( argv[ i ] );
        if ( tail.size() + length + 3 > MaxCommandTail )
            continue;
        tail += ' ';
        tail += argv[ i ];
    }
    return tail;
}

CommandLineOptions ParseCommandLine( int argc, char * argv[] )
{
    CommandLineOptions options;
    int i = 1;
    for ( ; i < argc; i++ )
    {
        const char * arg = argv[ i ];
        if ( !IsOption( arg ) )
            break;
        AnswerLongOption( arg );

        char letter = arg[ 1 ];
        if ( 'c' == letter )
        {
            g_forceConsole = true;
            continue;
        }
        if ( 'C' == letter )
        {
            options.forceRows = true;
            if ( ':' == arg[ 2 ] )
            {
                uint8_t rows = (uint8_t) atoi( arg + 3 );
                options.rows = ( rows >= 25 && rows <= 50 ) ? rows : 25;
            }
            continue;
        }

        switch ( tolower( (unsigned char) letter ) )
        {
            case 'b': options.bootSector = true; break;
            case 'd': options.dontClearDisplay = true; break;
            case 'e':
            {
                const char * value = OptionValue( arg, 'e' );
                if ( options.haveEnvironment )
                    usage( "environment variables can only be specified once\n" );
                options.haveEnvironment = true;
                options.environment = value;
                break;
            }
            case 'f': g_fillDOSMemoryBlocks = true; break;
            case 'h': g_PackedFileCorruptWorkaround = true; break;
            case 'i': options.traceInstructions = true; break;
            case 'j': g_validateState = true; break;
            case 'k':
            {
                char mode = (char) tolower( (unsigned char) arg[ 2 ] );
                if ( 'w' == mode )
                    options.keystrokeMode = ksm_Write;
                else if ( 'r' == mode )
                    options.keystrokeMode = ksm_Read;
                else
                    usage( "invalid keystroke mode" );
                break;
            }
            case 'm': options.printVideoMemory = true; break;
            case 'p': options.showPerformance = true; break;
            case 'r': options.rootArg = OptionValue( arg, 'r' ); break;
            case 's': options.clockRate = strtoull( OptionValue( arg, 's' ), nullptr, 10 ); break;
            case 't': options.trace = true; break;
            case 'v':
                printf( "%s\n", build_string() );
                exit( 1 );
            case 'z':
                options.affinityMask = strtoull( OptionValue( arg, 'z' ), nullptr, 16 );
                options.haveAffinityMask = true;
                break;
            case '?': usage( nullptr );
            default: usage( "invalid argument specified" );
        }
    }

    if ( i >= argc )
        usage( "no command specified" );

    options.program = argv[ i ];
    options.commandTail = BuildCommandTail( argc, argv, i + 1 );
    return options;
}
