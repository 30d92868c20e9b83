#include "cli/help.hxx"

#include "port/host_process.hxx"
#include "port/terminal.hxx"
#include "text/messages.hxx"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

namespace vyk {

namespace {

using Page = std::span<const std::string_view>;

constexpr std::string_view s_english1[] = {
    "Send files(s):     VYK [options] sz file1 [file2 ...] [@param-file]",
    "Receive file(s):   VYK [options] rz [directory][filename] [@param-file]",
    "",
    "I/O options:       -cN        set COM port (1 to 4); Default is COM2",
    "                   -cXXX,YY   set port address,IRQ",
    "                   -f         use FOSSIL driver",
    "                   -bN        set DTE speed (baud rate)",
    "                   -d         ignore Carrier Detect",
    "                   -h         no CTS flow control (ignore CTS)",
    "                   -rts       lower RTS during disk I/O",
    "                   -n         disable 16550A FIFO",
    "                   -tlN       set FIFO trigger level (2/4/*8*/14)",
    "                   -dtr       drop DTR on exit",
    "",
    "Zmodem options:    -r         disable crash recovery (rz[/sz])",
    "                   -oX        set overwrite mode (rz)",
    "                   -16        restrict CRC to 16 bit (sz/rz)",
    "                   -8         increase maximum block size to 8k (sz)",
    "                   -p         transfer full path names (sz)",
    "                   -s         recurse / restore subdirectories (sz/rz)",
    "                   -e         escape all control characters (sz)",
};

constexpr std::string_view s_english2[] = {
    "Time options:      -zN        set minimum cps rate",
    "                   -tN        transfer time limit (minutes)",
    "                   -thh:mm    transfer time limit",
    "                   -tiN       set timeout (seconds)",
    "                   -ts        time synchronization",
    "",
    "Other options:     -m         monochrome display",
    "                   -nochat    disable chat",
    "                   -beep      acoustic signal when finished",
    "                   -q         quick quit",
    "                   -os2X      minimize system load under OS/2",
    "                   -dv        minimize system load under DesqView",
    "                   -ld<File>  create / append to DSZ log file",
    "                   -lz<File>  create / append to HOLV log file",
    "                   -w         suppress warnings",
    "",
    "For more detailed information see VYK.DOC.",
};

constexpr std::string_view s_english3[] = {
    "Examples:",
    "VYK sz FILE.ZIP               send FILE.ZIP on COM2 at current baud rate",
    "VYK -c3e8,5 -d sz @FILELIST   send all files listed in the file FILELIST",
    "                              (one each line) on COM3/IRQ5, ignoring CD",
    "VYK -c1 -b38400 -f rz         receive files at 38400bps using FOSSIL driver",
    "                              on COM1",
    "VYK -o1 rz D:\\DOWN\\FILE.ZIP   receive file on COM2 into directory D:\\DOWN",
    "                              as FILE.ZIP; overwrite existing file",
    "",
    "This program comes without any warranty. The authors are not liable",
    "for any damage or loss of data that its use may cause; use it at your",
    "own risk. It may be copied and passed on freely as long as it is not",
    "changed.",
};

constexpr std::string_view s_german1[] = {
    "Datei(en) senden:     VYK [Optionen] sz Datei1 [Datei2 ...] [@Parameter-Datei]",
    "Datei(en) empfangen:  VYK [Optionen] rz [Verzeichnis][Datei] [@Parameter-Datei]",
    "",
    "I/O-Optionen:      -cN        COM-Schnittstelle wählen (1-4); Standard: COM2",
    "                   -cXXX,YY   Schnittstellen-Adresse,IRQ einstellen",
    "                   -f         FOSSIL-Treiber verwenden",
    "                   -bN        DTE-Geschwindigkeit wählen (Baudrate)",
    "                   -d         Carrier-Signal ignorieren",
    "                   -h         kein CTS-Handshake (CTS ignorieren)",
    "                   -rts       RTS-Handshake während Plattenzugriffen",
    "                   -n         16550A-FIFO abschalten",
    "                   -tlN       FIFO-Triggerlevel einstellen (2/4/*8*/14)",
    "                   -dtr       DTR bei Programmende löschen",
    "",
    "Zmodem-Optionen:   -r         Crash Recovery abschalten (rz[/sz])",
    "                   -oX        Überschreib-Modus wählen (rz)",
    "                   -16        16-Bit-CRC verwenden (sz/rz)",
    "                   -8         maximale Blockgröße auf 8k erhöhen (sz)",
    "                   -p         vollständige Verzeichnisnamen übertragen (sz)",
    "                   -s         Unterverzeichnisse übertragen (sz/rz)",
    "                   -e         alle Steuerzeichen codieren (sz)",
};

constexpr std::string_view s_german2[] = {
    "Zeit-Optionen:     -zN        minimale cps-Rate festlegen",
    "                   -tN        maximale Übertragungsdauer in Minuten",
    "                   -thh:mm    Übertragungs-Endzeitpunkt begrenzen",
    "                   -tiN       Timeout-Dauer in Sekunden",
    "                   -ts        Uhrzeit-Synchronisation",
    "",
    "Sonstige Optionen: -m         Monochromanzeige",
    "                   -nochat    Chat deaktivieren",
    "                   -beep      Tonsignal bei Programmende",
    "                   -q         keine Pause bei Programmende",
    "                   -os2X      Systemauslastung unter OS/2 minimieren",
    "                   -dv        Systemauslastung unter DesqView minimieren",
    "                   -ld<Datei> DSZ-Logfile",
    "                   -lz<Datei> Holvar-Zmodem-Logfile",
    "                   -w         Warnungen unterdrücken",
    "",
    "Genauere Informationen finden Sie in VYK-GER.DOC.",
};

constexpr std::string_view s_german3[] = {
    "Beispiele:",
    "VYK sz FILE.ZIP               FILE.ZIP auf COM2 mit aktueller Baudrate senden",
    "VYK -c3e8,5 -d sz @FILELIST   alle in der Datei FILELIST aufgeführten Dateien",
    "                              (eine pro Zeile) auf COM3/IRQ5 senden und dabei",
    "                              das Carrier-Signal ignorieren",
    "VYK -c1 -b38400 -f rz         Dateien mit 38400bps und FOSSIL-Treiber auf COM1",
    "                              empfangen",
    "VYK -o1 rz D:\\DOWN\\FILE.ZIP   Datei auf COM2 empfangen und im Verzeichnis",
    "                              D:\\DOWN unter dem Name FILE.ZIP ablegen; vorhan-",
    "                              dene Datei überschreiben",
    "",
    "Hinweis: Dieses Programm wird ohne jede Gewährleistung weitergegeben.",
    "Die Autoren haften nicht für Schäden oder Datenverluste, die durch",
    "seine Benutzung entstehen; die Benutzung erfolgt auf eigene Gefahr.",
    "Es darf unverändert frei kopiert und weitergegeben werden.",
};

const std::array<Page, 3> s_englishPages = { s_english1, s_english2, s_english3 };
const std::array<Page, 3> s_germanPages = { s_german1, s_german2, s_german3 };

std::string BannerLine()
{
    return "Holvar Zmodem v1.27     09/02/2006     " + std::string( HostSystemName() ) + " build by the vyk authors";
}

const std::array<Page, 3> & CurrentPages() { return CurrentLanguage() == Language::English ? s_englishPages : s_germanPages; }

} // namespace

void ShowBanner( Console & console )
{
    console.line();
    console.line( BannerLine() );
    console.line( "based on Holvar Zmodem v1.26 for DOS" );
    console.line();
}

int ShowHelp( Console & console )
{
    constexpr int HelpExitCode = 9;
    const auto & pages = CurrentPages();
    for ( std::size_t page = 0; page < pages.size(); ++page )
    {
        for ( std::string_view line : pages[page] )
            console.line( line );
        if ( page + 1 == pages.size() || !console.isTerminal() )
            continue;
        console.write( Say( msg::PressAnyKey ) );
        console.flush();
        if ( !ReadKeyPress() )
        {
            console.line( "^C" );
            return HelpExitCode;
        }
        console.write( "\r                    \r" );
    }
    return HelpExitCode;
}

std::optional<int> AnswerLongOption( const std::vector<std::string> & args, Console & console )
{
    const bool help = std::find( args.begin(), args.end(), "--help" ) != args.end();
    const bool version = std::find( args.begin(), args.end(), "--version" ) != args.end();
    if ( !help && !version )
        return std::nullopt;
    console.settle( false );
    if ( help )
    {
        for ( Page page : CurrentPages() )
            for ( std::string_view line : page )
                console.line( line );
    }
    else
    {
        console.line( "vyk " PACKAGE_VERSION );
        console.line( BannerLine() );
    }
    console.flush();
    return 0;
}

} // namespace vyk
