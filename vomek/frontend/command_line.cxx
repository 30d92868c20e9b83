/*
 * Turns argv into a CommandLineOptions value. ParseCommandLine goes from left to right until
 * IsOption refuses an argument; that one becomes the program, and whatever follows goes to
 * BuildCommandTail for the DOS program to interpret. Each option is offered to the long forms
 * first, and only then is the letter after the dash examined. A few letters set globals instead of
 * fields in the result. Bad input ends in usage, which prints the help and exits, so the helpers
 * have no failure to hand back.
 */
#include "frontend/command_line.hxx"

#include "frontend/version.hxx"
#include "host/mox_con.hxx"
#include "host/mox_os.hxx"
#include "host/moxtrace.hxx"
#include "host/tty_output.hxx"
#include "state/process_state.hxx"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The tail area of a PSP has 128 bytes: a length byte, up to 126 characters and the closing
// carriage return.
constexpr size_t MaxCommandTail = 126;

// PrintHelp passes each line to fprintf as a format with the application name as its one argument.
// A line may hold one %s at most, and a literal percent sign must be doubled.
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
    "  --dos-version=M.mm",
    "                   report DOS version M.mm (2.00 to 9.99) instead of 3.30.",
    "  --drive=X:folder host folder that maps to drive X: (not C:); repeatable.",
    "  --cpu=8086|80286 the processor: an 8086 (default) or an 80286 in real mode.",
    "  -v               output version information and exit.",
    "  -?               output this help and exit.",
};

// These are formats too. Four backslashes in the source print as two, which a POSIX shell reduces
// to the single one DOS needs.
const char * const helpExamples[] = {
    "  %s -e:include=.\\\\inc msc.exe demo.c,,\\;",
    "  %s -e:lib=.\\\\lib link.exe demo,,\\;",
    "  %s -e:include=.\\\\inc,lib=.\\\\lib demo.exe one two three",
    "  %s -r:. QBX",
    "  %s -s:4770000 turbo.com",
};

// DOS style "/x" options clash with absolute host paths. An argument starting with '/' is a
// path when it names something that exists or has another '/' before any ':'.
bool IsOption( const char * arg )
{
    // A lone "-" counts as an option as well; its letter is then the terminator, which ends in the
    // invalid argument error.
    if ( '-' == arg[ 0 ] )
        return true;
    // An existing file or folder wins over an option of the same spelling, so "/c" is a path where
    // the host has one.
    if ( '/' != arg[ 0 ] || HostIsFile( arg ) || HostIsFolder( arg ) )
        return false;
    const char * slash = strchr( arg + 1, '/' );
    const char * colon = strchr( arg + 1, ':' );
    // "/c" has no second slash and is an option. "/r:/home" has its colon before the slash and is
    // one too, while "/usr/bin/app" is a path.
    return !slash || ( colon && colon < slash );
}

// The value of a "-x:value" option, or the usage error naming the option letter.
const char * OptionValue( const char * arg, char letter )
{
    // Callers have already matched a letter at index 1, so index 2 is at worst the terminator.
    // "-s" fails here, while "-s:" returns an empty value.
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

// "--name=value" or "--name" alone: the value (empty when none), or null for another option.
const char * LongOptionValue( const char * arg, const char * name )
{
    size_t length = strlen( name );
    // The name must end at '=' or at the end of the argument, so "--cpux" is not taken for
    // "--cpu".
    if ( 0 != strncmp( arg, name, length ) || ( '=' != arg[ length ] && 0 != arg[ length ] ) )
        return nullptr;
    // "--cpu=8086" yields "8086". A bare "--cpu" yields a pointer to the terminator, not null, so
    // the option is recognised and its parser can reject the empty value.
    return '=' == arg[ length ] ? arg + length + 1 : arg + length;
}

// M.mm, from 2.00 to 9.99, as 30h returns it: the major version in AL, the minor in AH.
uint16_t ParseDosVersion( const char * text )
{
    auto digit = []( char c ) { return c >= '0' && c <= '9'; };
    // The tests run from left to right and stop at the first failure, so a short text such as "3."
    // is never read beyond its terminator.
    if ( text[ 0 ] < '2' || text[ 0 ] > '9' || '.' != text[ 1 ] || !digit( text[ 2 ] ) || !digit( text[ 3 ] ) || 0 != text[ 4 ] )
        usage( ( std::string( "invalid DOS version '" ) + text + "': give it as M.mm, from 2.00 to 9.99" ).c_str() );
    int major = text[ 0 ] - '0';
    int minor = ( text[ 2 ] - '0' ) * 10 + ( text[ 3 ] - '0' );
    // For "3.30" the minor is 30, or 1Eh, and the result is 1E03h. "3.3" is refused because the
    // minor needs both digits.
    return (uint16_t) ( ( minor << 8 ) | major );
}

// The text must match a model name exactly. No return follows the loop because usage does not come
// back.
CpuModel ParseCpuModel( const char * text )
{
    for ( CpuModel model : { CpuModel::I8086, CpuModel::I80286 } )
        if ( 0 == strcmp( text, CpuModelName( model ) ) )
            return model;
    usage( ( std::string( "invalid processor '" ) + text + "': give it as 8086 or 80286" ).c_str() );
}

// X:FOLDER: the folder goes to the letter's slot; C: is the root of -r.
void TakeDriveFolder( const char * mapping, CommandLineOptions & options )
{
    // The cast keeps toupper defined for characters that are negative as a plain char. Lower case
    // is accepted: "d:games" goes to slot 3.
    char letter = (char) toupper( (unsigned char) mapping[ 0 ] );
    // An empty folder is refused here, which lets the test for a second mapping take an empty slot
    // to mean unused.
    if ( letter < 'A' || letter > 'Z' || ':' != mapping[ 1 ] || 0 == mapping[ 2 ] )
        usage( ( std::string( "invalid drive mapping '" ) + mapping + "': give it as X:FOLDER" ).c_str() );
    if ( 'C' == letter )
        usage( "drive C: is the root folder, given with -r" );
    std::string & folder = options.driveFolders[ letter - 'A' ];
    if ( !folder.empty() )
        usage( ( std::string( "drive " ) + letter + ": is mapped twice" ).c_str() );
    folder = mapping + 2;
}

// The long options that take a value; false for any other argument.
bool TakeLongOption( const char * arg, CommandLineOptions & options )
{
    // The branch depends on the pointer being non-null, not on the value having text, so a missing
    // value reaches the parser and its own error message.
    if ( const char * version = LongOptionValue( arg, "--dos-version" ) )
        options.dosVersion = ParseDosVersion( version );
    else if ( const char * mapping = LongOptionValue( arg, "--drive" ) )
        TakeDriveFolder( mapping, options );
    else if ( const char * model = LongOptionValue( arg, "--cpu" ) )
        options.cpuModel = ParseCpuModel( model );
    else
        return false;
    return true;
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
    HostFlushStdout();
    exit( 0 );
}
} // namespace

void usage( const char * error )
{
    // Declared noreturn, and callers rely on it: they go on as if the value they just tested were
    // valid.
    PrintHelp( error );
    exit( 1 );
}

std::string BuildCommandTail( int argc, char * argv[], int firstArgument )
{
    std::string tail;
    for ( int i = firstArgument; i < argc; i++ )
    {
        size_t length = strlen( argv[ i ] );
        // The sum allows for the leading space and two bytes more. With 120 characters collected,
        // a 3-character argument gives 126 and fits, while one of 4 gives 127 and is left out. The
        // loop goes on, so a shorter argument after it can still get in.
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
        // Options end at the first argument that is not one; a "-x" after the program name belongs
        // to the DOS program.
        if ( !IsOption( arg ) )
            break;
        AnswerLongOption( arg );
        if ( TakeLongOption( arg, options ) )
            continue;

        // An unknown long option arrives here with '-' as its letter and ends in the invalid
        // argument error.
        char letter = arg[ 1 ];
        // Both cases of this letter are settled before the switch, which folds case and could not
        // tell tty mode from the 80x25 request.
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
                // "-C:43" gives 43 rows and "-C:60" falls back to 25. A plain "-C" does not come
                // here and leaves the rows field alone.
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
                // A separate flag, so that an empty "-e:" also counts as given and a second -e is
                // still refused.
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
                // The mode follows the letter directly, as in "-kw", with no colon. A bare "-k"
                // reads the terminator and is refused.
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
            case 'v': printf( "%s\n", build_string() ); exit( 1 );
            case 'z':
                // The mask is read as hexadecimal: "-z:f" gives 15, the lowest four bits. The flag
                // beside it records that a mask was given, even one of 0.
                options.affinityMask = strtoull( OptionValue( arg, 'z' ), nullptr, 16 );
                options.haveAffinityMask = true;
                break;
            // No break is needed, since usage ends the process.
            case '?': usage( nullptr );
            default: usage( "invalid argument specified" );
        }
    }

    // Reached with i equal to argc when every argument was an option; argv[ i ] would then name no
    // program.
    if ( i >= argc )
        usage( "no command specified" );

    options.program = argv[ i ];
    options.commandTail = BuildCommandTail( argc, argv, i + 1 );
    return options;
}
