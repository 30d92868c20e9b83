// The command line as a user meets it: every error with its message and exit code, in English
// and (from a copy patched with vyk-config) in German.

#include "vyk_runner.hxx"

#include <gtest/gtest.h>

#include <filesystem>

namespace vyk::test {
namespace {

struct CommandCase
{
    const char * name;
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> expected; // each must appear in standard output
    std::vector<std::string> unexpected = {};
};

void PrintTo( const CommandCase & c, std::ostream * os ) { *os << c.name; }

const std::string Hint = "Type VYK without parameters or perform RTFM for help.";
const std::string NoCarrier = "No Carrier Detect on COM2\a";

class EnglishCommandLine : public ::testing::TestWithParam<CommandCase>
{};

TEST_P( EnglishCommandLine, ReportsAsSpecified )
{
    const CommandCase & c = GetParam();
    const ProgramResult r = RunVyk( c.args );
    EXPECT_EQ( r.exitCode, c.exitCode ) << r.out;
    for ( const std::string & e : c.expected )
        EXPECT_TRUE( Contains( r.out, e ) ) << "missing: " << e << "\n" << r.out;
    for ( const std::string & e : c.unexpected )
        EXPECT_FALSE( Contains( r.out, e ) ) << "unexpected: " << e << "\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EnglishCommandLine,
    ::testing::Values(
        CommandCase{ "NoArgumentsShowsAllHelpPages",
                     {},
                     9,
                     { "Holvar Zmodem v1.27     09/02/2006     ", "Send files(s):     VYK [options] sz file1",
                       "                   -tlN       set FIFO trigger level (2/4/*8*/14)",
                       "For more detailed information see VYK.DOC.",
                       "                              (one each line) on COM3/IRQ5, ignoring CD" },
                     { "Press any key" } },
        CommandCase{ "LongHelpShowsAllPagesAndSucceeds",
                     { "--help" },
                     0,
                     { "Send files(s):     VYK [options] sz file1", "For more detailed information see VYK.DOC.", "Examples:" },
                     { "Holvar", "Press any key" } },
        CommandCase{ "LongHelpAmongOtherArguments", { "-c3", "sz", "x", "--help" }, 0, { "Receive file(s):" }, { "illegal" } },
        CommandCase{
            "LongVersion", { "--version" }, 0, { "vyk " PACKAGE_VERSION "\nHolvar Zmodem v1.27     09/02/2006" }, { "Send files" } },
        CommandCase{ "QuestionMarkShowsHelp", { "-nologo", "-?" }, 9, { "Receive file(s):   VYK [options] rz" }, { "Holvar" } },
        CommandCase{ "SpeedNotDividing115200", { "-b1000", "sz" }, 9, { "illegal switch: -b1000\n", Hint } },
        CommandCase{ "SpeedDividing115200", { "-b14400", "rz" }, 2, { NoCarrier }, { "illegal" } },
        CommandCase{ "SpeedBelow300", { "-b200", "rz" }, 9, { "illegal switch: -b200" } },
        CommandCase{ "PortZero", { "-c0", "rz" }, 9, { "illegal switch: -c0" } },
        CommandCase{ "PortAbove255", { "-c256", "rz" }, 9, { "illegal switch: -c256" } },
        CommandCase{ "PortNotANumber", { "-cx", "rz" }, 9, { "illegal switch: -cx" } },
        CommandCase{ "AddressAndIrqNameThePort", { "-c3e8,5", "rz" }, 2, { "No Carrier Detect on 3E8,5\a" } },
        CommandCase{ "IrqOutOfRange", { "-c3e8,16", "rz" }, 9, { "illegal switch: -c3e8,16" } },
        CommandCase{ "AddressZero", { "-c0,5", "rz" }, 9, { "illegal switch: -c0,5" } },
        CommandCase{ "OverwriteTwoCharacters", { "-o12", "rz" }, 9, { "illegal switch: -o12" } },
        CommandCase{ "OverwriteLimited", { "-o7", "rz" }, 2, { NoCarrier } },
        CommandCase{ "UnknownSwitch", { "-x", "/q", "-dd", "rz" }, 9, { "illegal switch: -x\n", "illegal switch: -dd\n" }, { "/q" } },
        CommandCase{ "SwitchesIgnoreCase", { "-NOCHAT", "-Beep", "/NoWin", "rz" }, 2, { NoCarrier }, { "illegal" } },
        CommandCase{
            "ModeWordsKeepTheirCase", { "SZ" }, 9, { "illegal parameter: SZ\n", "Missing parameter 'sz' or 'rz'\n", "\n\n" + Hint } },
        CommandCase{ "ShortModeWords", { "-w", "s" }, 2, { NoCarrier } },
        CommandCase{ "NoMode", { "-d" }, 9, { "Missing parameter 'sz' or 'rz'" } },
        CommandCase{ "TimeFormsCannotBeCombined", { "-t10", "-xt12:00", "rz" }, 9, { "-t and -xt cannot be combined" } },
        CommandCase{ "TimeFormsAlone", { "-t10", "-t12:30:15", "rz" }, 2, { NoCarrier } },
        CommandCase{ "SecondReceiveTarget", { "rz", ".", "." }, 9, { "illegal parameter: .\n" } },
        CommandCase{ "ReceiveTargetWithWildcard", { "rz", "/tmp/*.zip" }, 9, { "Illegal directory or file name: /tmp/*.zip" } },
        CommandCase{ "ReceiveTargetInMissingDirectory",
                     { "rz", "/nonexistent/dir/a.zip" },
                     9,
                     { "Illegal directory or file name: /nonexistent/dir/a.zip" } },
        CommandCase{ "MissingParameterFile", { "@/nonexistent/list", "sz" }, 9, { "File not found: /nonexistent/list" } },
        CommandCase{ "AtAloneIsAName", { "sz", "@" }, 2, { "File not found: @\a" } },
        CommandCase{ "PortAboveFourNeedsFossil",
                     { "-c5", "sz", "/nonexistent/x" },
                     9,
                     { "File not found: /nonexistent/x\a\n", "Error: \aCOM ports above 4 need FOSSIL driver\n\n", Hint } },
        CommandCase{ "FossilServesPortFifty", { "-f", "-c50", "rz" }, 2, { "No Carrier Detect on COM50" } },
        CommandCase{ "NoFilesToSendIsOnlyAWarning", { "sz" }, 2, { "Warning: No files to send!\n\n", NoCarrier } },
        CommandCase{ "WarningsSuppressed", { "-w", "sz" }, 2, { NoCarrier }, { "Warning" } },
        CommandCase{ "IllegalTriggerLevel", { "-tl3", "rz" }, 9, { "Error: \aillegal FIFO trigger level" } },
        CommandCase{ "Os2WithDesqView", { "-os2b", "-dv", "rz" }, 9, { "Error: \a-os2 and -dv cannot be combined" } },
        CommandCase{ "Os2IsIgnored", { "-os2", "rz" }, 2, { "Warning: no OS/2 present - -os2 will be ignored", NoCarrier } },
        CommandCase{ "NIgnoredWithFossil", { "-f", "-n", "rz" }, 2, { "Warning: switch -n will be ignored" } },
        CommandCase{ "TriggerLevelIgnoredWithoutFifo", { "-n", "-tl4", "rz" }, 2, { "Warning: switch -tl will be ignored" } },
        CommandCase{ "MissingMailPath", { "-fm:/nonexistent/mail", "rz" }, 2, { "Warning: illegal Fido Mail path" } },
        CommandCase{ "EmptyDszLogName", { "-ld", "rz" }, 9, { "invalid DSZ log file\n" } },
        CommandCase{ "VykLogInMissingDirectory", { "-lz/nonexistent/dir/log", "rz" }, 9, { "invalid VYK log file\n" } },
        CommandCase{ "NoLogoAnywhere", { "rz", "/NOLOGO" }, 2, { NoCarrier }, { "Holvar", "Transfer" } },
        CommandCase{ "AbsolutePathIsNoSwitch",
                     { "-nologo", "sz", "/nonexistent/x", "/tmp" },
                     2,
                     { "File not found: /nonexistent/x\a", "File not found: /tmp\a" },
                     { "illegal" } } ),
    []( const ::testing::TestParamInfo<CommandCase> & p ) { return std::string( p.param.name ); } );

// The same errors from a copy whose configuration block selects German.
class GermanCommandLine : public ::testing::TestWithParam<CommandCase>
{
protected:
    static void SetUpTestSuite()
    {
        dir = new TempDir;
        german = dir->file( "vyk" );
        const ProgramResult r = RunProgram( { { VYK_CONFIG_BINARY, VYK_BINARY, "-o", german, "--german" } } );
        ASSERT_EQ( r.exitCode, 0 ) << r.err;
    }
    static void TearDownTestSuite() { delete dir; }
    static inline TempDir * dir = nullptr;
    static inline std::string german;
};

TEST_P( GermanCommandLine, ReportsInGerman )
{
    const CommandCase & c = GetParam();
    const ProgramResult r = RunVyk( c.args, german );
    EXPECT_EQ( r.exitCode, c.exitCode ) << r.out;
    for ( const std::string & e : c.expected )
        EXPECT_TRUE( Contains( r.out, e ) ) << "missing: " << e << "\n" << r.out;
}

const std::string GermanHint = "Starten Sie VYK ohne Parameter oder lesen Sie VYK.DOC für weitere Erläuterungen.";

INSTANTIATE_TEST_SUITE_P(
    Table, GermanCommandLine,
    ::testing::Values(
        CommandCase{ "Help",
                     {},
                     9,
                     { "Datei(en) senden:     VYK [Optionen] sz Datei1", "Sonstige Optionen: -m         Monochromanzeige",
                       "Genauere Informationen finden Sie in VYK-GER.DOC.", "Hinweis:" } },
        CommandCase{ "LongHelp", { "--help" }, 0, { "Datei(en) senden:     VYK [Optionen] sz Datei1", "Beispiele:" } },
        CommandCase{ "IllegalSwitch", { "-b1000", "sz" }, 9, { "ungültiger Schalter: -b1000\n", GermanHint } },
        CommandCase{ "IllegalParameter", { "SZ" }, 9, { "ungültiger Parameter: SZ\n", "Parameter 'sz' oder 'rz' fehlt" } },
        CommandCase{ "MissingFile", { "@/nonexistent/list" }, 9, { "Datei fehlt: /nonexistent/list" } },
        CommandCase{ "TimeForms", { "-xt5", "-t5", "rz" }, 9, { "-t und -xt können nicht gleichzeitig verwendet werden" } },
        CommandCase{ "Target", { "rz", "/tmp/?" }, 9, { "Ungültiger Verzeichnis- oder Dateiname: /tmp/?" } },
        CommandCase{ "Logs", { "-ld", "-lz", "rz" }, 9, { "ungültiges GSZ-Logfile", "ungültiges VYK-Logfile" } },
        CommandCase{ "Fossil", { "-c9", "rz" }, 9, { "Fehler: \aFür Schnittstellen über COM4 ist ein FOSSIL-Treiber nötig" } },
        CommandCase{ "Trigger", { "-tl1", "rz" }, 9, { "Fehler: \aungültiger FIFO-Triggerlevel" } },
        CommandCase{ "Os2", { "-os2", "-dv", "rz" }, 9, { "-os2 und -dv können nicht gleichzeitig verwendet werden" } },
        CommandCase{ "Warnings",
                     { "-os2c", "-f", "-n", "-fm:/nonexistent", "sz" },
                     2,
                     { "Warnung: Keine Dateien zu senden!", "Warnung: kein OS/2 vorhanden; -os2 wird ignoriert",
                       "Warnung: Schalter -n wird ignoriert", "Warnung: ungültiges Fido-Mailverzeichnis",
                       "kein Carrier-Signal auf COM2\a" } },
        CommandCase{ "TriggerIgnored", { "-f", "-tl14", "rz" }, 2, { "Warnung: Schalter -tl wird ignoriert" } },
        CommandCase{ "HardwareSwitches",
                     { "-c3e8,5", "-n", "-tl8", "-dv", "rz" },
                     2,
                     { "Warnung: Schalter -n hat auf diesem System keine Wirkung",
                       "Warnung: Schalter -tl hat auf diesem System keine Wirkung",
                       "Warnung: Schalter -dv hat auf diesem System keine Wirkung",
                       "Warnung: Schnittstellen-Adresse und IRQ (-cXXX,YY) haben auf diesem System keine Wirkung" } } ),
    []( const ::testing::TestParamInfo<CommandCase> & p ) { return std::string( p.param.name ); } );

// The DOS hardware switches are accepted; each one given says once that it does nothing here,
// unless a warning of its own already says that it is ignored.
struct HardwareSwitchCase
{
    const char * name;
    std::vector<std::string> args;
    std::vector<std::string> once; // each appears exactly once in standard output
    std::vector<std::string> never = {};
};

void PrintTo( const HardwareSwitchCase & c, std::ostream * os ) { *os << c.name; }

std::size_t Occurrences( const std::string & text, const std::string & part )
{
    std::size_t n = 0;
    for ( std::size_t at = text.find( part ); at != std::string::npos; at = text.find( part, at + part.size() ) )
        ++n;
    return n;
}

const std::string NoFifoHere = "Warning: switch -n has no effect on this host\n";
const std::string NoTriggerLevelHere = "Warning: switch -tl has no effect on this host\n";
const std::string NoDesqViewHere = "Warning: switch -dv has no effect on this host\n";
const std::string NoPortAddressHere = "Warning: port address and IRQ (-cXXX,YY) have no effect on this host\n";

class HardwareSwitch : public ::testing::TestWithParam<HardwareSwitchCase>
{};

TEST_P( HardwareSwitch, SaysOnceThatItHasNoEffect )
{
    const HardwareSwitchCase & c = GetParam();
    std::vector<std::string> args = c.args;
    args.push_back( "rz" );
    const ProgramResult r = RunVyk( args );
    EXPECT_EQ( r.exitCode, 2 ) << r.out;
    for ( const std::string & e : c.once )
        EXPECT_EQ( Occurrences( r.out, e ), 1u ) << e << "\n" << r.out;
    for ( const std::string & e : c.never )
        EXPECT_FALSE( Contains( r.out, e ) ) << e << "\n" << r.out;

    // As every warning, it goes with -w.
    args.insert( args.begin(), "-w" );
    const ProgramResult quiet = RunVyk( args );
    EXPECT_FALSE( Contains( quiet.out, "Warning" ) ) << quiet.out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HardwareSwitch,
    ::testing::Values(
        HardwareSwitchCase{ "NoFifo", { "-n" }, { NoFifoHere } },
        HardwareSwitchCase{ "NoFifoTwice", { "-n", "-N" }, { NoFifoHere } },
        HardwareSwitchCase{ "TriggerLevel", { "-tl14" }, { NoTriggerLevelHere } },
        HardwareSwitchCase{ "DefaultTriggerLevelGiven", { "-tl8", "-tl8" }, { NoTriggerLevelHere } },
        HardwareSwitchCase{ "DesqView", { "-dv", "-dv" }, { NoDesqViewHere } },
        HardwareSwitchCase{ "PortAddressAndIrq", { "-c3e8,5" }, { NoPortAddressHere, "No Carrier Detect on 3E8,5\a" } },
        HardwareSwitchCase{ "PortNumberAlone", { "-c2" }, {}, { NoPortAddressHere } },
        HardwareSwitchCase{ "NoFifoIgnoredWithFossil", { "-f", "-n" }, { "Warning: switch -n will be ignored\n" }, { NoFifoHere } },
        HardwareSwitchCase{ "TriggerLevelIgnoredWithoutFifo",
                            { "-n", "-tl4" },
                            { NoFifoHere, "Warning: switch -tl will be ignored\n" },
                            { NoTriggerLevelHere } },
        HardwareSwitchCase{
            "All", { "-c3e8,5", "-n", "-tl8", "-dv" }, { NoFifoHere, NoTriggerLevelHere, NoDesqViewHere, NoPortAddressHere } } ),
    []( const ::testing::TestParamInfo<HardwareSwitchCase> & p ) { return std::string( p.param.name ); } );

struct LocaleCase
{
    std::vector<std::string> env;
    std::string expected;
};

// Messages follow the locale, also in a pipe: UTF-8 when the first of LC_ALL, LC_CTYPE and LANG
// that is set says so, code page 437 bytes otherwise.
TEST( Locale, GermanMessagesAreWrittenInTheLocalesEncoding )
{
    TempDir dir;
    const std::string german = dir.file( "vyk" );
    ASSERT_EQ( RunProgram( { { VYK_CONFIG_BINARY, VYK_BINARY, "-o", german, "--german" } } ).exitCode, 0 );
    const LocaleCase cases[] = {
        { { "LC_ALL=de_DE.UTF-8" }, "ung\xC3\xBCltiger Schalter: -x\n" },
        { { "LC_ALL=", "LC_CTYPE=", "LANG=de_DE.utf8" }, "ung\xC3\xBCltiger Schalter: -x\n" },
        { { "LC_ALL=C" }, "ung\x81ltiger Schalter: -x\n" },
        { { "LC_ALL=", "LC_CTYPE=de_DE.ISO-8859-1", "LANG=de_DE.UTF-8" }, "ung\x81ltiger Schalter: -x\n" },
        { { "LC_ALL=", "LC_CTYPE=", "LANG=" },
          "Starten Sie VYK ohne Parameter oder lesen Sie VYK.DOC f\x81r weitere Erl\x84uterungen." },
    };
    for ( const LocaleCase & c : cases )
    {
        const ProgramResult r = RunVyk( { "-x", "rz" }, german, {}, c.env );
        EXPECT_EQ( r.exitCode, 9 );
        EXPECT_TRUE( Contains( r.out, c.expected ) ) << c.env.back() << ":\n" << r.out;
    }
}

TEST( ProgramName, RzWithoutArgumentsReceivesWithDefaults )
{
    TempDir dir;
    std::filesystem::create_symlink( VYK_BINARY, dir.file( "rz" ) );
    const ProgramResult r = RunVyk( {}, dir.file( "rz" ) );
    EXPECT_EQ( r.exitCode, 2 ) << r.out;
}

TEST( ProgramName, SzWithoutArgumentsShowsHelp )
{
    TempDir dir;
    std::filesystem::create_symlink( VYK_BINARY, dir.file( "SZ.exe" ) );
    const ProgramResult r = RunVyk( {}, dir.file( "SZ.exe" ) );
    EXPECT_EQ( r.exitCode, 9 );
    EXPECT_TRUE( Contains( r.out, "Send files(s):" ) );
}

TEST( ProgramName, SzPresetsSendModeSoFilesNeedNoModeWord )
{
    TempDir dir;
    std::filesystem::create_symlink( VYK_BINARY, dir.file( "sz" ) );
    WriteFile( dir.file( "a.txt" ), "abc" );
    const ProgramResult r = RunVyk( { "a.txt" }, dir.file( "sz" ), dir.path() );
    EXPECT_EQ( r.exitCode, 2 ) << r.out;
    EXPECT_FALSE( Contains( r.out, "illegal" ) ) << r.out;
    EXPECT_FALSE( Contains( r.out, "No files to send" ) ) << r.out;
}

} // namespace
} // namespace vyk::test
