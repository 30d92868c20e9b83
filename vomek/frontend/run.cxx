#include "frontend/run.hxx"

#include "bios/keyboard.hxx"
#include "bios/ports_timer.hxx"
#include "cpu/i8086.hxx"
#include "cpu/memory_map.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21.hxx"
#include "frontend/command_line.hxx"
#include "frontend/main_loop.hxx"
#include "frontend/statistics.hxx"
#include "host/dos_filesystem.hxx"
#include "host/mox_con.hxx"
#include "host/mox_kslog.hxx"
#include "host/mox_os.hxx"
#include "host/mox_thrd.hxx"
#include "host/moxtrace.hxx"
#include "host/name_match.hxx"
#include "loader/loader.hxx"
#include "machine/interrupt_dispatch.hxx"
#include "machine/machine_layout.hxx"
#include "state/process_state.hxx"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// Copies into one of the fixed-size path globals; a path that does not fit is a usage error.
void CopyPath( char * to, const std::string & from, const char * error )
{
    if ( from.size() >= HostPathLimit )
        usage( error );
    strcpy( to, from.c_str() );
}

void SetThisApp( const char * argv0 )
{
    const char * name = strrchr( argv0, '/' );
    name = name ? name + 1 : argv0;
    std::string app( name );
    app = app.substr( 0, app.find( '.' ) );
    if ( app.empty() )
        app = "vomek";
    CopyPath( g_thisApp, app, "invalid program name" );
}

void ResolveRoot( const std::string & rootArg )
{
    const std::string parseError = "error parsing /r argument '" + rootArg + "'. does the folder exist?";
    CopyPath( acRootArg, rootArg, parseError.c_str() );
    std::string full = HostFullPath( acRootArg );
    if ( full.empty() )
        usage( parseError.c_str() );
    if ( !HostIsFolder( full ) )
        usage( ( "/r root argument '" + rootArg + "' isn't a folder" ).c_str() );
    if ( '/' != full.back() )
        full += '/';
    CopyPath( g_acRoot, full, parseError.c_str() );
    tracer.Trace( "root full path: '%s'\n", HostDisplayPath( g_acRoot ).c_str() );
}

// The host folders of --drive, each an existing folder, as full paths ending in "/".
void ResolveDriveFolders( const std::array<std::string, 26> & folders )
{
    for ( size_t drive = 0; drive < folders.size(); drive++ )
    {
        if ( folders[ drive ].empty() )
            continue;
        std::string full = HostFullPath( folders[ drive ].c_str() );
        if ( full.empty() || !HostIsFolder( full ) )
            usage( ( "--drive folder '" + folders[ drive ] + "' of " + (char) ( 'A' + drive ) + ": isn't a folder" ).c_str() );
        if ( '/' != full.back() )
            full += '/';
        g_driveFolders[ drive ] = full;
        tracer.Trace( "drive %c: full path: '%s'\n", (char) ( 'A' + drive ), full.c_str() );
    }
}

// PROGRAM as given, then with .COM, then with .EXE; names match ignoring case.
void FindProgram( const std::string & program )
{
    const std::string notFound = "can't find command file " + program;
    std::string found = g_dosFileSystem.FindFileIgnoringCase( program );
    if ( found.empty() )
    {
        if ( EndsWithIgnoringCase( program.c_str(), ".com" ) || EndsWithIgnoringCase( program.c_str(), ".exe" ) )
            usage( notFound.c_str() );
        found = g_dosFileSystem.FindFileIgnoringCase( program + ".COM" );
        if ( found.empty() )
            found = g_dosFileSystem.FindFileIgnoringCase( program + ".EXE" );
        if ( found.empty() )
            usage( ( notFound + ", " + program + ".com or " + program + ".exe" ).c_str() );
    }
    CopyPath( g_acApp, found, notFound.c_str() );
}

bool ProgramWantsFullScreen()
{
    static const char * const fullScreenPrograms[] = { "gwbasic.exe", "mips.com",   "turbo.com", "word.exe",
                                                       "bc.exe",      "mulisp.com", "prolog.exe" };
    return std::any_of( std::begin( fullScreenPrograms ), std::end( fullScreenPrograms ),
                        []( const char * name ) { return EndsWithIgnoringCase( g_acApp, name ); } );
}

void SetScreenRows( uint8_t rows )
{
    tracer.Trace( "  setting screen rows to %u\n", rows );
    *i8086::flat_address( BiosDataSegment, BiosOffsetScreenRowsMinusOne ) = (uint8_t) ( rows - 1 );
    if ( !g_forceConsole )
        PerhapsFlipTo80xRows();
}

void ApplyAffinityMask( uint64_t mask )
{
    bool ok = HostSetAffinityMask( mask );
    tracer.Trace( "Result of SetProcessAffinityMask( %#llx ) is %d\n", (unsigned long long) mask, ok ? 1 : 0 );
}

void RestoreKeystrokes( KeystrokeMode mode )
{
    g_keyStrokes.SetMode( mode );
    if ( g_keyStrokes.InReadMode() )
    {
        tracer.Trace( "restoring %s\n", KeystrokeFileName );
        g_keyStrokes.Restore();
    }
}

void OpenTraceLog( const CommandLineOptions & options )
{
    snprintf( logFile, sizeof logFile, "%s.log", g_thisApp );
    tracer.Shutdown();
    if ( options.trace && !tracer.Enable( logFile ) )
        fprintf( stderr, "warning: can't create the trace log %s\n", logFile );
    tracer.SetQuiet( true );
    cpu.trace_instructions( options.traceInstructions );
    tracer.Trace( "Use one thread: %d\n", g_UseOneThread );
}
} // namespace

int RunEmulator( int argc, char * argv[] )
{
    const char * os = getenv( "OS" );
    if ( os && ( 0 == strcmp( os, "TEPLA" ) || 0 == strcmp( os, "SORDA" ) ) )
        g_UseOneThread = true;

    if ( HostStdinIsConsole() )
        g_consoleConfig.EstablishConsoleInput( ControlHandlerProc );

    g_msAtStart = HostMillisecondsSinceBoot();
    SetThisApp( argc > 0 ? argv[ 0 ] : "vomek" );
    memset( memory, 0, sizeof memory );
    g_heventKeyStroke.Reset();
    if ( !setlocale( LC_CTYPE, "en_US.UTF-8" ) )
        setlocale( LC_CTYPE, "C.UTF-8" );
    if ( !setlocale( LC_COLLATE, "en_US.UTF-8" ) )
        setlocale( LC_COLLATE, "C.UTF-8" );
    std::fill( std::begin( blankLine ), std::end( blankLine ), (uint16_t) 0x0720 );

    CommandLineOptions options = ParseCommandLine( argc, argv );
    OpenTraceLog( options );
    ResolveRoot( options.rootArg );
    ResolveDriveFolders( options.driveFolders );
    FindProgram( options.program );

    if ( EndsWithIgnoringCase( g_acApp, "pas2.exe" ) || g_PackedFileCorruptWorkaround )
        g_segHardware = 0xa000;
    g_dosVersion = options.dosVersion;
    cpu.set_model( options.cpuModel );
    if ( options.haveAffinityMask )
        ApplyAffinityMask( options.affinityMask );
    RestoreKeystrokes( options.keystrokeMode );

    InitializeMachineLayout();
    SetStandardInputQuery( StandardInputReadsHostInput );

    uint16_t segEnvironment = AllocateEnvironment( 0, g_acApp, options.haveEnvironment ? options.environment.c_str() : nullptr );
    if ( 0 == segEnvironment )
        i8086_hard_exit(
            ( std::string( "unable to create environment for the app " ) + HostDisplayPath( g_acApp ) + "\n" ).c_str() );

    uint16_t psp = LoadBinary( g_acApp, options.commandTail.c_str(), (uint8_t) options.commandTail.size(), segEnvironment, true,
                               nullptr, nullptr, nullptr, nullptr, options.bootSector );
    if ( 0 == psp )
        i8086_hard_exit( ( std::string( "unable to load executable " ) + HostDisplayPath( g_acApp ) +
                           ( LoadFailure::InsufficientMemory == g_lastLoadFailure ? ": insufficient memory\n" : "\n" ) )
                             .c_str() );
    if ( !options.bootSector )
        SetDefaultDiskTransferAddress( psp );
    ResetFileTables();
    OpenStandardDevices( psp );
    g_currentPSP = psp;
    g_mainPSP = psp;

    if ( options.forceRows || ( ProgramWantsFullScreen() && !g_forceConsole ) )
        SetScreenRows( options.rows );

    cpu.set_interrupt( true );
    cpu.fSyscallEnabled = true;
    g_haltExecution = false;

    std::unique_ptr<CSimpleThread> peekThread;
    if ( !g_UseOneThread )
        peekThread = std::make_unique<CSimpleThread>( PeekKeyboardThreadProc );

    s_convert_redirected_LF_to_CR = true;
    CPUCycleDelay throttle( options.clockRate );
    g_tAppStart = std::chrono::steady_clock::now();

    uint64_t total_cycles = RunMainLoop( throttle );

    if ( g_use80xRowsMode )
        UpdateDisplay();
    auto end = std::chrono::steady_clock::now();
    if ( peekThread )
        peekThread->EndThread();
    g_consoleConfig.RestoreConsole( !options.dontClearDisplay );

    if ( options.printVideoMemory )
        printDisplayBuffer( std::min<uint8_t>( *i8086::flat_address( BiosDataSegment, BiosOffsetActivePage ), 3 ) );
    if ( options.showPerformance )
    {
        auto elapsed_ms = std::chrono::duration_cast<std::chrono::milliseconds>( end - g_tAppStart ).count();
        PrintPerformanceStatistics( (uint64_t) elapsed_ms, total_cycles, throttle.ClockRate(), g_appTerminationReturnCode );
    }
    TraceInterruptUsage();
    peekThread.reset();
    g_keyStrokes.Persist();
    FinishRun();
    return g_appTerminationReturnCode;
}

void FinishRun()
{
    tracer.Trace( "exit code of %s: %d\n", g_thisApp, g_appTerminationReturnCode );
    tracer.Shutdown();
}
