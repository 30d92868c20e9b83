#include "run.hxx"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>

#include "cli.hxx"
#include "console.hxx"
#include "cp437.hxx"
#include "extended_formatter.hxx"
#include "host_files.hxx"
#include "report.hxx"
#include "settings.hxx"
#include "simple_formatter.hxx"
#include "temp_files.hxx"
#include "text_util.hxx"

namespace paglon {

namespace {

const std::string Banner = "Paglon 1.0 - Textformatierer f\x81r Linux";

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
        if( file != nullptr ) file->writeLine( entry );
        else console.line( entry );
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

std::string codePointText( char32_t cp )
{
    char text[16];
    std::snprintf( text, sizeof text, "U+%04X", static_cast<unsigned>( cp ) );
    return text;
}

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
    void printClosingLines();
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

ExitCode Run::error( const std::string & message )
{
    console.line( "Fehler: " + message );
    console.line();
    return ExitCode::Error;
}

ExitCode Run::readFailure( const LineReader & reader, const std::string & name )
{
    const std::string shown = hostTextToCp437( name );
    const std::string where = "Zeile " + std::to_string( reader.linesRead() ) + " in " + shown + ": ";
    switch( reader.failure() ) {
    case ReadFailure::InvalidUtf8:
        return error( where + "kein g\x81ltiges UTF-8" );
    case ReadFailure::NoCp437Form:
        return error( where + "Zeichen " + codePointText( reader.unmappableCharacter() ) + " ohne Codepage-437-Form" );
    case ReadFailure::CannotOpen:
    case ReadFailure::ReadError:
    case ReadFailure::None:
        break;
    }
    error( "Lesefehler in Datei " + shown );
    return ExitCode::FileFailure;
}

ExitCode Run::writeFailure( const std::string & name )
{
    error( "Schreibfehler in Datei " + hostTextToCp437( name ) );
    return ExitCode::FileFailure;
}

ExitCode Run::tempFileFailure( const std::string & name )
{
    error( "Ein-/Ausgabefehler bei der tempor\x84ren Datei " + name );
    return ExitCode::FileFailure;
}

void Run::printHelp()
{
    for( const std::string & text : helpText() ) console.line( text );
}

void Run::echoCall()
{
    console.line( Banner );
    console.line();
    console.line();
    console.line( "Der Aufruf:" + hostTextToCp437( line.commandTail ) + " startete mit" );
    console.line( std::string( 1, ' ' ).append( std::to_string( line.positionals.size() ) ).append( "  Argument(en)" ) );
    for( const char letter : EchoedSwitches ) {
        if( !line.has( letter ) ) continue;
        const bool withArgument = SwitchesEchoedWithArgument.find( letter ) != std::string_view::npos;
        console.line( std::string( " +  dem Schalter -" ) + letter
                      + ( withArgument ? hostTextToCp437( line.argument( letter ) ) : std::string() ) );
    }
    console.line();
}

// The prompts for what the command line left out; false ends the run with `exitCode`.
bool Run::askForMissingArguments( ExitCode & exitCode )
{
    inputPath = line.positional( 0 );
    outputPath = line.positional( 1 );
    if( inputPath.empty() ) {
        console.line( "Eingabedatei:  (\x11\xC4\xD9 Hilfe)" );
        inputPath = trimBlanks( console.readAnswer() );
        if( inputPath.empty() || isHelpRequest( inputPath ) ) {
            printHelp();
            exitCode = ExitCode::Success;
            return false;
        }
    }
    if( outputPath.empty() ) {
        console.text( "Ausgabedatei: " );
        outputPath = trimBlanks( console.readAnswer() );
        if( outputPath.empty() ) {
            exitCode = ExitCode::Error;
            return false;
        }
    }
    settings.lineWidth = parseNumber( line.positional( 2 ) );
    if( settings.lineWidth == 0 ) {
        console.text( "Formatbreite[71]: " );
        settings.lineWidth = parseNumber( console.readAnswer().substr( 0, 20 ) );
        if( settings.lineWidth == 0 ) settings.lineWidth = DefaultLineWidth;
    }
    if( settings.lineWidth < 20 ) {
        console.line( " Breite: " + std::to_string( settings.lineWidth ) + " < 20 wurde auf 71 korrigiert" );
        settings.lineWidth = DefaultLineWidth;
    }
    settings.leftMargin = parseNumber( line.positional( 3 ) );
    if( settings.leftMargin == 0 ) {
        console.text( "linker Rand[3]: " );
        settings.leftMargin = parseNumber( console.readAnswer().substr( 0, 20 ) );
        if( settings.leftMargin == 0 ) settings.leftMargin = DefaultLeftMargin;
    }
    const std::string fifth = line.positional( 4 );
    settings.marginMarkOff = fifth == "N" || fifth == "n";
    return true;
}

void Run::openLog()
{
    logRequested = line.has( '_' );
    if( !logRequested ) return;
    logPath = line.argument( '_' );
    if( logPath.empty() ) {
        logPath = DefaultLogName;
    } else if( !isUsableOutputName( logPath ) ) {
        console.line( "ung\x81ltiges Logfile, der Name wurde in Paglon.Log ge\x84ndert" );
        logPath = DefaultLogName;
    }
    console.line( " Logfile: " + hostTextToCp437( logPath ) + " wird erstellt" );
    logFile = std::make_unique<LineWriter>( logPath, settings.utf8 ? TextEncoding::Utf8 : TextEncoding::Cp437 );
    logFile->writeLine( "File: " + hostTextToCp437( inputPath ) + " ;" );
}

void Run::readSwitches()
{
    settings.utf8 = line.has( 'u' );
    if( line.has( 'p' ) ) {
        const std::string argument = line.argument( 'p' );
        if( argument.empty() ) {
            settings.extendedMode = settings.pageFormat = true;
        } else if( argument == "-" ) {
            settings.extendedMode = true;
        } else if( isDigitsOnly( argument ) ) {
            settings.extendedMode = settings.pageFormat = true;
            // Any number of digits is a page length; more than 16 bits hold is as good as endless.
            const size_t digits = argument.size() - std::min( argument.find_first_not_of( '0' ), argument.size() );
            const int most = std::numeric_limits<int16_t>::max();
            settings.linesPerPage = digits > 5 ? most : std::min( std::stoi( argument ), most );
        }
    }
    const auto name = [&]( char letter, const std::string & fallback ) {
        const std::string text = backslashesToBlanks( hostTextToCp437( line.argument( letter ) ) );
        return text.empty() ? fallback : text;
    };
    if( settings.extendedMode ) {
        settings.startHeading = name( 't', DefaultStartHeading );
        settings.headerName = name( 'k', DefaultHeaderName );
        settings.contentsName = name( 'i', DefaultContentsName );
        settings.crossReferences = line.has( 'x' );
        settings.keepTempFiles = line.has( '-' );
    }
    if( line.has( 'o' ) ) {
        settings.justifyAtStart = false;
        const std::string argument = line.argument( 'o' );
        settings.neverJustify = argument == "o" || argument == "O";
    }
    settings.report = line.has( 'v' );
}

void Run::printMode()
{
    if( settings.pageFormat ) console.line( "> Erweiterte Funktionen mit Seitenformatierung" );
    else if( settings.extendedMode ) console.line( "> Erweiterte Funktionen ohne Seitenformatierung" );
    else console.line( "> Keine erweiterten Funktionen/Seitenformatierung" );
    if( settings.extendedMode && settings.keepTempFiles ) console.line( " Temp-Files bleiben erhalten" );
    if( settings.extendedMode ) console.line( " Startvariable: " + settings.startHeading );
    if( settings.pageFormat ) {
        console.line( " Kopfzeile: " + settings.headerName );
        if( settings.linesPerPage < 10 ) {
            console.line( " Zeile/Seite: " + std::to_string( settings.linesPerPage ) );
            console.line( "> Wert kleiner als 10 wird korrigiert" );
            settings.linesPerPage = DefaultLinesPerPage;
        }
        console.line( " Zeile/Seite: " + std::to_string( settings.linesPerPage ) );
    }
    console.line( settings.justifyAtStart ? " Pseudoblocksatz an" : " Pseudoblocksatz aus" );
    if( settings.extendedMode ) console.line( " Inhaltsname: " + settings.contentsName );
    console.line( settings.marginMarkOff ? " Randmarkierung aus" : " Randmarkierung an" );
}

class FileSink : public TextSink
{
public:
    explicit FileSink( LineWriter & writer_ ) : writer( writer_ ) {}
    void writeLine( std::string_view text ) override { writer.writeLine( text ); }
    void writeRaw( std::string_view text ) override { writer.writeRaw( text ); }

private:
    LineWriter & writer;
};

ExitCode Run::formatSimpleMode()
{
    console.line();
    console.line( " Paglon lief im einfachen Modus. Die erweiterte Formatierung" );
    console.line( " wird mit dem Optionsschalter -p[-|n>9] aufgerufen." );
    SafeOutputFile output( outputPath );
    if( !output.created() ) return writeFailure( outputPath );
    LineReader input( inputPath, settings.utf8 ? TextEncoding::Utf8 : TextEncoding::Cp437 );
    LineWriter writer( output.temporaryPath(), settings.utf8 ? TextEncoding::Utf8 : TextEncoding::Cp437 );
    FileSink sink( writer );
    formatSimple( input, sink, *faultLog, settings, random, counters );
    if( input.failure() != ReadFailure::None ) return readFailure( input, inputPath );
    if( !writer.close() || !output.commit() ) return writeFailure( outputPath );
    printClosingLines();
    return ExitCode::Success;
}

ExitCode Run::assembleOutput()
{
    SafeOutputFile output( outputPath );
    if( !output.created() ) return writeFailure( outputPath );
    std::FILE * file = std::fopen( output.temporaryPath().c_str(), "wb" );
    if( file == nullptr ) return writeFailure( outputPath );
    bool ok = true;
    for( const std::string * part : { &FrontMatterFile, &ContentsFile, &BodyFile } ) {
        ok = appendFileBytes( *part, file ) && ok;
    }
    ok = std::fclose( file ) == 0 && ok;
    if( !ok || !output.commit() ) return writeFailure( outputPath );
    return ExitCode::Success;
}

ExitCode Run::formatExtendedMode()
{
    if( !settings.report ) console.line( " (weitere Infos mit Schalter -v)" );
    tempFiles.watch( !settings.keepTempFiles );
    const TextEncoding encoding = settings.utf8 ? TextEncoding::Utf8 : TextEncoding::Cp437;

    const CrossReferencePass firstPass = settings.crossReferences ? CrossReferencePass::First : CrossReferencePass::None;
    faultLog->setWriting( firstPass != CrossReferencePass::First );
    LineReader input( inputPath, encoding );
    const ExtendedResult result = runExtendedPass( input, settings, firstPass, random, *faultLog, counters );
    if( input.failure() != ReadFailure::None ) return readFailure( input, inputPath );
    if( !result.failedFile.empty() ) return tempFileFailure( result.failedFile );

    if( settings.report ) {
        for( const std::string & text : reportLines( counters, settings ) ) console.line( text );
    }
    if( result.startHeadingOccurrences == 0 ) {
        console.line( " Warnung: Startvariable " + settings.startHeading + " nicht gefunden - der ganze Text ist Vorspann" );
    } else if( result.startHeadingOccurrences == 1 ) {
        console.line( " Warnung: Startvariable " + settings.startHeading
                      + " nur einmal gefunden - der ganze Text ist Vorspann" );
    }
    printClosingLines();

    if( settings.crossReferences ) {
        counters = RunCounters{};
        faultLog->resetCount();
        faultLog->setWriting( true );
        LineReader again( inputPath, encoding );
        const ExtendedResult second
            = runExtendedPass( again, settings, CrossReferencePass::Second, random, *faultLog, counters );
        if( again.failure() != ReadFailure::None ) return readFailure( again, inputPath );
        if( !second.failedFile.empty() ) return tempFileFailure( second.failedFile );
    }
    return assembleOutput();
}

void Run::printClosingLines()
{
    console.line();
    console.line( "File: " + hostTextToCp437( inputPath ) + " mit " + std::to_string( counters.inputLines )
                  + " Zeilen bearbeitet" );
    if( !logRequested ) return;
    if( faultLog->count() == 0 ) {
        console.line( "Logfile " + hostTextToCp437( logPath ) + " ohne Eintraege wurde geloescht" );
    } else {
        console.line( "Warnung: " + std::to_string( faultLog->count() ) + " Eintraege im Logfile "
                      + hostTextToCp437( logPath ) );
    }
}

ExitCode Run::execute()
{
    removeFileIfPresent( DefaultLogName );
    echoCall();
    tempFiles.removeAll();
    if( !line.parameters.empty() && isHelpRequest( line.parameters[0] ) ) {
        printHelp();
        return ExitCode::Success;
    }
    ExitCode early = ExitCode::Success;
    if( !askForMissingArguments( early ) ) return early;
    if( !isExistingFile( inputPath ) ) return error( "Eingabedatei nicht vorhanden" );
    if( !isUsableOutputName( outputPath ) ) return error( "ung\x81ltige Ausgabedatei" );
    readSwitches();
    openLog();
    faultLog = std::make_unique<RunFaultLog>( console, logFile.get() );
    if( logFile && logFile->failed() ) return writeFailure( logPath );
    printMode();

    const ExitCode result = settings.extendedMode ? formatExtendedMode() : formatSimpleMode();
    if( logFile ) {
        const bool written = logFile->close();
        if( faultLog->count() == 0 ) removeFileIfPresent( logPath );
        if( !written && result == ExitCode::Success ) return writeFailure( logPath );
    }
    return result;
}

}

ExitCode runPaglon( std::vector<std::string> parameters )
{
    CommandLine commandLine = parseCommandLine( std::move( parameters ) );
    Console console( commandLine.has( 'u' ) || standardOutputWantsUtf8() );
    installInterruptCleanup();
    Run run( std::move( commandLine ), console );
    return run.execute();
}

}
