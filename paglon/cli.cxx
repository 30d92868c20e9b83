#include "cli.hxx"

#include "host_console.hxx"

#include <algorithm>
#include <cctype>

namespace paglon {

std::string CommandLine::argument( char letter ) const
{
    const auto found = switches.find( letter );
    return found == switches.end() ? std::string() : found->second;
}

std::string CommandLine::positional( size_t index ) const
{
    return index < positionals.size() ? positionals[index] : std::string();
}

namespace {
bool isQuote( char c ) { return c == '"' || c == '\''; }
}

CommandLine parseCommandLine( std::vector<std::string> parameters )
{
    CommandLine line;
    line.parameters = std::move( parameters );
    for( size_t i = 0; i < line.parameters.size(); ++i ) {
        const std::string & parameter = line.parameters[i];
        line.commandTail += " " + parameter;
        if( !parameter.empty() && parameter[0] == '-' ) {
            if( parameter.size() >= 2 ) {
                const auto letter = static_cast<char>( std::tolower( static_cast<unsigned char>( parameter[1] ) ) );
                line.switches[letter] = parameter.substr( 2 );
            }
            continue;
        }
        std::string joined = parameter;
        if( !parameter.empty() && isQuote( parameter[0] ) ) {
            while( ( joined.size() < 2 || !isQuote( joined.back() ) ) && i + 1 < line.parameters.size() ) {
                joined += " " + line.parameters[++i];
                line.commandTail += " " + line.parameters[i];
            }
        }
        line.positionals.push_back( joined );
    }
    return line;
}

bool isHelpRequest( std::string_view parameter )
{
    return parameter == "?" || parameter == "/?" || parameter == "-?" || parameter == "-H" || parameter == "-h";
}

LongOption longOption( const std::vector<std::string> & parameters )
{
    const auto given = [&]( const char * option ) {
        return std::find( parameters.begin(), parameters.end(), option ) != parameters.end();
    };
    if( given( "--help" ) ) return LongOption::Help;
    if( given( "--version" ) ) return LongOption::Version;
    return LongOption::None;
}

const std::string & bannerLine()
{
    static const std::string line = "Paglon 1.0 - Textformatierer f\x81r " + std::string( hostSystemName() );
    return line;
}

const std::vector<std::string> & helpText()
{
    static const std::vector<std::string> lines = {
        "  Usage:   Paglon ? | <infile><outfile><Breite><Rand> [N] [-[_optkixv-]]",
        "            * 4 obligat. Argumente + Schalter in beliebiger Reihenfolge *",
        "    N      ->  als 5. Argument gesetzt deaktiviert die Randmarkierung \"|\"",
        "    ?      ->  als 1. Argument statt der Eingabedatei zeigt den Hilfstext",
        "   -_[]    ->  Logfile fehlerhaften Zeilenumbruchs (Default: PAGLON.LOG)",
        "   -o[o]   ->  schaltet den Pseudoblocksatz zum Start AUS (-oo immer AUS)",
        "            * Breite und Rand ohne Angaben haben den Default-Wert: 71 3 *",
        "  Beisp.:  Paglon qumbel.dq qumbel.txt 68 5        (wer es klassisch mag)",
        "           Paglon qumbel.dq qumbel.txt 73 1 -p       (Printformat mit -p)",
        "            * Alle weiteren Schalter sind NUR mit Schalter -p[] nutzbar *",
        "           Paglon in out 71 3 -p -v --          (mit Report, temp. Files)",
        "           Paglon x y 71 3 -p66 -tAnfang -k\\Doku\\1\\     (neue Bezeichner)",
        "   -p>9    ->  Printformat mit Kopf, Seitenzahlen, neuer Numerierung sowie",
        "                einem formatierten Inhaltsverzeichnis/Tabellenverzeichnis.",
        "   -p      ->  ohne Parameter oder -p<10 => Default-Wert: 60 Zeilen/Seite.",
        "   -p-     ->  schaltet die Seitenformatierung AUS! m. Kapitelnumerierung,",
        "                erweitertem Inhaltsverzeichnis, ohne Kopf u. Seitenzahlen.",
        "   -x      ->  schaltet die Auswertung der Querverweise AN, Bsp.: (->S.20)",
        "            * \"\\\" Ersatzzeichen statt Leerzeichen bei der Namensvergabe *",
        "   -tf\\oo  ->  Beginn/Ende beim Inhaltsverzeichnis (Default: I Einf\x81hrung)",
        "   -k\\bar\\ ->  neuen Namen im Seitenkopf eintragen (statt Default: Brivo)",
        "   -ixyz   ->  neue Namensbezeichnung Inhaltsverzeichnis (Default: Inhalt)",
        "   -v      ->  Report, Umleitung mit \">\"    --    ->  temp. Files erhalten",
        "   -u      ->  Eingabe, Ausgabe und Logfile in UTF-8 statt Codepage 437",
    };
    return lines;
}

}
