#pragma once
// The state of one run, shared by the run itself (run.cxx) and the reading of its arguments
// (run_arguments.cxx).

#include <memory>
#include <string>

#include "cli.hxx"
#include "console.hxx"
#include "host_files.hxx"
#include "pseudo_random.hxx"
#include "run.hxx"
#include "run_counters.hxx"
#include "settings.hxx"
#include "temp_files.hxx"
#include "text_file.hxx"
#include "text_sink.hxx"

namespace paglon {

// Fault log entries go to the log file, or without -_ to standard output; the first pass of -x
// only counts them.
class RunFaultLog : public FaultLog
{
public:
    RunFaultLog( Console & console_, LineWriter * file_ ) : console( console_ ), file( file_ ) {}

    void addEntry( uint64_t lineNumber, std::string_view separator, std::string_view text ) override
    {
        ++entries;
        if( !writing ) return;
        const std::string entry = std::to_string( lineNumber ) + std::string( separator ) + std::string( text );
        if( file != nullptr )
            file->writeLine( entry );
        else
            console.line( entry );
    }

    void setWriting( bool on ) { writing = on; }
    uint64_t count() const { return entries; }
    void resetCount() { entries = 0; }

private:
    Console & console;
    LineWriter * file;
    bool writing = true;
    uint64_t entries = 0;
};

// Removes the temporary files of extended mode on every way out, unless -- keeps them.
class TempFileCleanup
{
public:
    void removeAll() const
    {
        for( const std::string & name : PassFiles ) removeFileIfPresent( name );
        removeFileIfPresent( TargetsFile );
    }
    void watch( bool on )
    {
        active = on;
        if( !on ) return;
        for( const std::string & name : PassFiles ) watchTemporaryFile( name );
        watchTemporaryFile( TargetsFile );
    }
    ~TempFileCleanup()
    {
        if( active ) removeAll();
    }

private:
    bool active = false;
};

// Steps of a run, from the banner to the clean-up.
class Run
{
public:
    Run( CommandLine commandLine, Console & console_ ) : line( std::move( commandLine ) ), console( console_ ) {}
    ExitCode execute();

private:
    ExitCode error( const std::string & message );
    ExitCode readFailure( const LineReader & reader, const std::string & name );
    ExitCode writeFailure( const std::string & name );
    ExitCode tempFileFailure( const std::string & name );
    void echoCall();
    bool askForMissingArguments( ExitCode & exitCode );
    void openLog();
    void readSwitches();
    void printMode();
    ExitCode formatSimpleMode();
    ExitCode formatExtendedMode();
    ExitCode assembleOutput();
    void printClosingLines( const LineReader & input );
    void printHelp();

    CommandLine line;
    Console & console;
    FormatterSettings settings;
    std::string inputPath;
    std::string outputPath;
    bool logRequested = false;
    std::string logPath;
    std::unique_ptr<LineWriter> logFile;
    std::unique_ptr<RunFaultLog> faultLog;
    RunCounters counters;
    PseudoRandom random;
    TempFileCleanup tempFiles;
};

}
