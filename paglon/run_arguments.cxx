// The first steps of a run: banner and call, prompts for missing arguments, the log, the
// switches and the report of the chosen mode.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "cp437.hxx"
#include "run_session.hxx"
#include "text_util.hxx"

namespace paglon {

void Run::printHelp()
{
    for( const std::string & text : helpText() ) console.line( text );
}

void Run::echoCall()
{
    console.line( bannerLine() );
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
    if( settings.pageFormat )
        console.line( "> Erweiterte Funktionen mit Seitenformatierung" );
    else if( settings.extendedMode )
        console.line( "> Erweiterte Funktionen ohne Seitenformatierung" );
    else
        console.line( "> Keine erweiterten Funktionen/Seitenformatierung" );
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

}
