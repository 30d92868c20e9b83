#include "run.hxx"

#include <cstdio>

#include "cp437.hxx"
#include "extended_formatter.hxx"
#include "report.hxx"
#include "run_session.hxx"
#include "simple_formatter.hxx"

namespace paglon {

namespace {

std::string codePointText( char32_t cp )
{
    char text[16];
    std::snprintf( text, sizeof text, "U+%04X", static_cast<unsigned>( cp ) );
    return text;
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

}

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
    printClosingLines( input );
    return ExitCode::Success;
}

ExitCode Run::assembleOutput()
{
    SafeOutputFile output( outputPath );
    if( !output.created() ) return writeFailure( outputPath );
    std::FILE * file = openHostFile( output.temporaryPath(), "wb" );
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
        console.line( " Warnung: Startvariable " + settings.startHeading
                      + " nicht gefunden - der ganze Text ist Vorspann" );
    } else if( result.startHeadingOccurrences == 1 ) {
        console.line( " Warnung: Startvariable " + settings.startHeading
                      + " nur einmal gefunden - der ganze Text ist Vorspann" );
    }
    printClosingLines( input );

    if( settings.crossReferences ) {
        counters = RunCounters{};
        faultLog->resetCount();
        faultLog->setWriting( true );
        LineReader again( inputPath, encoding );
        const ExtendedResult second = runExtendedPass( again, settings, CrossReferencePass::Second, random, *faultLog,
                                                       counters );
        if( again.failure() != ReadFailure::None ) return readFailure( again, inputPath );
        if( !second.failedFile.empty() ) return tempFileFailure( second.failedFile );
    }
    return assembleOutput();
}

void Run::printClosingLines( const LineReader & input )
{
    console.line();
    console.line( "File: " + hostTextToCp437( inputPath ) + " mit " + std::to_string( counters.inputLines )
                  + " Zeilen bearbeitet" );
    // The DOS end of text stays, but what it cut off must not vanish without a word.
    if( input.bytesAfterEndOfText() > 0 ) {
        console.line( "Warnung: Textende-Zeichen Strg-Z (1Ah) bei Byte " + std::to_string( input.endOfTextOffset() )
                      + ", " + std::to_string( input.bytesAfterEndOfText() ) + " Bytes danach nicht formatiert" );
    }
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

ExitCode runPaglon( std::vector<std::string> parameters )
{
    CommandLine commandLine = parseCommandLine( std::move( parameters ) );
    Console console;
    switch( longOption( commandLine.parameters ) ) {
    case LongOption::Help:
        for( const std::string & text : helpText() ) console.line( text );
        return ExitCode::Success;
    case LongOption::Version:
        console.line( "paglon " PACKAGE_VERSION );
        console.line( bannerLine() );
        return ExitCode::Success;
    case LongOption::None:
        break;
    }
    installInterruptCleanup();
    Run run( std::move( commandLine ), console );
    return run.execute();
}

}
