// The command line as a user meets it: help, version, every usage error and its exit code.

#include "run_program.hxx"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string helpBody = "Usage: vomek [OPTION]... PROGRAM [ARGUMENT]...\n"
                             "Emulates an 8086 and MS-DOS 3.30 runtime environment.\n"
                             "\n"
                             "  -b               load/run program as the boot sector at 07c0:0000\n"
                             "  -c               tty mode. don't automatically make text area 80x25.\n"
                             "  -C               make text area 80x25 (not tty mode). also -C:43 -C:50\n"
                             "  -d               don't clear the display on exit\n"
                             "  -e:env,...       define environment variables.\n"
                             "  -f               fill memory blocks with patterns to find app bugs\n"
                             "  -h               load high above 64k and below 0xa0000.\n"
                             "  -i               trace instructions to vomek.log.\n"
                             "  -j               app debugging: validate CPU state periodically\n"
                             "  -m               after the app ends, print video memory\n"
                             "  -p               show performance stats on exit.\n"
                             "  -r:root          root folder that maps to C:\\\n"
                             "  -t               enable debug tracing to vomek.log\n"
                             "  -s:X             set processor speed in Hz.\n"
                             "                     for 4.77 MHz 8086 use -s:4770000.\n"
                             "                     for 4.77 MHz 8088 use -s:4500000.\n"
                             "  --dos-version=M.mm\n"
                             "                   report DOS version M.mm (2.00 to 9.99) instead of 3.30.\n"
                             "  --drive=X:folder host folder that maps to drive X: (not C:); repeatable.\n"
                             "  --cpu=8086|80286 the processor: an 8086 (default) or an 80286 in real mode.\n"
                             "  -v               output version information and exit.\n"
                             "  -?               output this help and exit.\n"
                             "\n"
                             "Examples:\n"
                             "  vomek -e:include=.\\\\inc msc.exe demo.c,,\\;\n"
                             "  vomek -e:lib=.\\\\lib link.exe demo,,\\;\n"
                             "  vomek -e:include=.\\\\inc,lib=.\\\\lib demo.exe one two three\n"
                             "  vomek -r:. QBX\n"
                             "  vomek -s:4770000 turbo.com\n"
                             "Built for ";

ProgramResult RunVomek( const std::vector<std::string> & args, const std::string & cwd = "" )
{
    ProgramRun run;
    run.args.push_back( VOMEK_BINARY );
    run.args.insert( run.args.end(), args.begin(), args.end() );
    run.workingDir = cwd;
    run.timeoutSeconds = 30;
    return RunProgram( run );
}

// The example lines of the help text ("  vomek ...") and of the man page's EXAMPLES ("\tvomek ...",
// scdoc's escapes taken away), as a user would paste them into a shell.
std::vector<std::string> Examples()
{
    std::vector<std::string> examples;
    std::istringstream help( RunVomek( { "--help" } ).out );
    for ( std::string line; std::getline( help, line ); )
        if ( 0 == line.rfind( "  vomek ", 0 ) )
            examples.push_back( line.substr( 2 ) );
    std::string page = ReadFile( VOMEK_MAN_PAGE );
    std::istringstream lines( page.substr( page.find( "# EXAMPLES" ) ) );
    for ( std::string line; std::getline( lines, line ); )
        if ( 0 == line.rfind( "\tvomek ", 0 ) )
        {
            std::string unescaped;
            for ( size_t i = 1; i < line.size(); i++ )
                unescaped += ( '\\' == line[ i ] && i + 1 < line.size() ) ? line[ ++i ] : line[ i ];
            examples.push_back( unescaped );
        }
    return examples;
}

struct UsageErrorCase
{
    std::vector<std::string> args;
    std::string message; // the text after "error: ", including any newline of its own
};

class UsageError : public ::testing::TestWithParam<UsageErrorCase>
{};
} // namespace

TEST_P( UsageError, PrintsHelpHeadedByTheErrorAndExitsWithOne )
{
    TempDir dir;
    WriteFile( dir.file( "PROG.COM" ), std::string( 1, '\xf4' ) );
    const auto & c = GetParam();
    auto r = RunVomek( c.args, dir.path() );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( 1, r.exitCode );
    std::string expected = "error: " + c.message + "\n" + helpBody;
    EXPECT_EQ( expected, r.err.substr( 0, expected.size() ) ) << r.err;
    EXPECT_EQ( "", r.out ) << "the error goes to standard error, the help with it";
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, UsageError,
    ::testing::Values(
        UsageErrorCase { {}, "no command specified" }, UsageErrorCase { { "-c", "-t" }, "no command specified" },
        UsageErrorCase { { "-s", "4770000", "prog" }, "colon required after s argument" },
        UsageErrorCase { { "-S4770000", "prog" }, "colon required after s argument" },
        UsageErrorCase { { "-e", "prog" }, "colon required after e argument" },
        UsageErrorCase { { "-e:A=1", "-e:B=2", "prog" }, "environment variables can only be specified once\n" },
        UsageErrorCase { { "-r", "prog" }, "colon required after r argument" },
        UsageErrorCase { { "-z", "prog" }, "colon required after z argument" },
        UsageErrorCase { { "-kx", "prog" }, "invalid keystroke mode" },
        UsageErrorCase { { "-k", "prog" }, "invalid keystroke mode" },
        UsageErrorCase { { "-u", "prog" }, "invalid argument specified" },
        UsageErrorCase { { "-", "prog" }, "invalid argument specified" },
        UsageErrorCase { { "/x", "prog" }, "invalid argument specified" },
        UsageErrorCase { { "--dos-version", "prog" }, "invalid DOS version '': give it as M.mm, from 2.00 to 9.99" },
        UsageErrorCase { { "--dos-version=4", "prog" }, "invalid DOS version '4': give it as M.mm, from 2.00 to 9.99" },
        UsageErrorCase { { "--dos-version=4.0", "prog" }, "invalid DOS version '4.0': give it as M.mm, from 2.00 to 9.99" },
        UsageErrorCase { { "--dos-version=1.25", "prog" }, "invalid DOS version '1.25': give it as M.mm, from 2.00 to 9.99" },
        UsageErrorCase { { "--dos-version=10.00", "prog" }, "invalid DOS version '10.00': give it as M.mm, from 2.00 to 9.99" },
        UsageErrorCase { { "--dos-version=4.00x", "prog" }, "invalid DOS version '4.00x': give it as M.mm, from 2.00 to 9.99" },
        UsageErrorCase { { "--dos-versions=4.00", "prog" }, "invalid argument specified" },
        UsageErrorCase { { "--drive", "prog" }, "invalid drive mapping '': give it as X:FOLDER" },
        UsageErrorCase { { "--drive=D", "prog" }, "invalid drive mapping 'D': give it as X:FOLDER" },
        UsageErrorCase { { "--drive=D:", "prog" }, "invalid drive mapping 'D:': give it as X:FOLDER" },
        UsageErrorCase { { "--drive=DD:.", "prog" }, "invalid drive mapping 'DD:.': give it as X:FOLDER" },
        UsageErrorCase { { "--drive=1:.", "prog" }, "invalid drive mapping '1:.': give it as X:FOLDER" },
        UsageErrorCase { { "--drive=c:.", "prog" }, "drive C: is the root folder, given with -r" },
        UsageErrorCase { { "--drive=d:.", "--drive=D:..", "prog" }, "drive D: is mapped twice" },
        UsageErrorCase { { "--drive=e:no-such-folder", "prog" }, "--drive folder 'no-such-folder' of E: isn't a folder" },
        UsageErrorCase { { "--drive=E:PROG.COM", "prog" }, "--drive folder 'PROG.COM' of E: isn't a folder" },
        UsageErrorCase { { "--cpu", "prog" }, "invalid processor '': give it as 8086 or 80286" },
        UsageErrorCase { { "--cpu=", "prog" }, "invalid processor '': give it as 8086 or 80286" },
        UsageErrorCase { { "--cpu=80386", "prog" }, "invalid processor '80386': give it as 8086 or 80286" },
        UsageErrorCase { { "--cpu=286", "prog" }, "invalid processor '286': give it as 8086 or 80286" },
        UsageErrorCase { { "--cpu=8086x", "prog" }, "invalid processor '8086x': give it as 8086 or 80286" },
        UsageErrorCase { { "--cpus=8086", "prog" }, "invalid argument specified" },
        UsageErrorCase { { "-r:no-such-folder", "prog" }, "/r root argument 'no-such-folder' isn't a folder" },
        UsageErrorCase { { "-r:PROG.COM", "prog" }, "/r root argument 'PROG.COM' isn't a folder" },
        UsageErrorCase { { "-r:", "prog" }, "error parsing /r argument ''. does the folder exist?" },
        UsageErrorCase { { "missing.com" }, "can't find command file missing.com" },
        UsageErrorCase { { "MISSING.EXE" }, "can't find command file MISSING.EXE" },
        UsageErrorCase { { "missing" }, "can't find command file missing, missing.com or missing.exe" } ) );

TEST( CommandLine, QuestionMarkPrintsHelpWithoutErrorAndExitsWithOne )
{
    auto r = RunVomek( { "-?" } );
    EXPECT_EQ( 1, r.exitCode );
    EXPECT_EQ( helpBody, r.out.substr( 0, helpBody.size() ) );
}

// Pasted into a shell in a folder that holds the programs they name (stand-ins that end at
// once), the examples run: every option in them exists.
TEST( CommandLine, EveryExampleOfTheHelpAndTheManPageRunsAsWritten )
{
    TempDir dir;
    for ( const char * name : { "msc.exe", "link.exe", "demo.exe", "cl.exe" } )
        CopyFile( std::string( DOS_FIXTURE_DIR ) + "/LD_RELOC.EXE", dir.file( name ) );
    std::filesystem::create_directories( dir.file( "build/dos" ) );
    std::filesystem::create_directories( dir.file( "src" ) );
    std::filesystem::create_directories( dir.file( "tools" ) );
    CopyFile( std::string( DOS_FIXTURE_DIR ) + "/LD_RELOC.EXE", dir.file( "tools/nmake.exe" ) );
    for ( const char * name : { "QBX.COM", "turbo.com", "PROG.COM", "build/dos/HELLO.COM" } )
        CopyFile( std::string( DOS_FIXTURE_DIR ) + "/HALT.COM", dir.file( name ) );
    std::vector<std::string> examples = Examples();
    EXPECT_EQ( 11u, examples.size() );
    for ( const std::string & example : examples )
    {
        ProgramRun run;
        run.args = { "/bin/sh", "-c", "'" VOMEK_BINARY "'" + example.substr( example.find( ' ' ) ) };
        run.workingDir = dir.path();
        run.timeoutSeconds = 30;
        ProgramResult r = RunProgram( run );
        EXPECT_EQ( 0, r.exitCode ) << example << "\n" << r.out;
        EXPECT_EQ( std::string::npos, r.out.find( "error: " ) ) << example << "\n" << r.out;
    }
}

TEST( CommandLine, VersionLineThenEmptyLineAndExitOne )
{
    auto r = RunVomek( { "-v" } );
    EXPECT_EQ( 1, r.exitCode );
    // "Built for <target> <kind> on dd Mon yyyy hh:mm:ss by <compiler> on <host>\n\n"
    EXPECT_EQ( 0u, r.out.find( "Built for " ) ) << r.out;
    EXPECT_NE( std::string::npos, r.out.find( " by " ) );
    ASSERT_GE( r.out.size(), 2u );
    EXPECT_EQ( "\n\n", r.out.substr( r.out.size() - 2 ) );
    EXPECT_EQ( 2, std::count( r.out.begin(), r.out.end(), '\n' ) );
}

// GNU style: standard output and exit code 0, also after other options.
TEST( CommandLine, LongHelpPrintsTheHelpAndExitsWithZero )
{
    for ( const std::vector<std::string> & args : { std::vector<std::string> { "--help" }, { "-c", "--help", "prog" } } )
    {
        auto r = RunVomek( args );
        EXPECT_EQ( 0, r.exitCode ) << args.size();
        EXPECT_EQ( helpBody, r.out.substr( 0, helpBody.size() ) );
        EXPECT_EQ( "", r.err );
    }
}

TEST( CommandLine, LongVersionNamesProgramAndReleaseThenTheBuildAndExitsWithZero )
{
    auto r = RunVomek( { "--version" } );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_EQ( 0u, r.out.find( "vomek " PACKAGE_VERSION "\nBuilt for " ) ) << r.out;
    EXPECT_EQ( 2, std::count( r.out.begin(), r.out.end(), '\n' ) );
}

TEST( CommandLine, TracingOffCreatesNoLog )
{
    TempDir dir;
    RunVomek( { "missing" }, dir.path() );
    EXPECT_FALSE( FileExists( dir.file( "vomek.log" ) ) );
}

TEST( CommandLine, TraceLogCarriesTheRootWithATrailingSlash )
{
    TempDir dir;
    CopyFile( std::string( DOS_FIXTURE_DIR ) + "/HALT.COM", dir.file( "HALT.COM" ) );
    auto r = RunVomek( { "-t", "-r:.", "halt" }, dir.path() );
    EXPECT_EQ( 0, r.exitCode ) << r.out;
    std::string log = ReadFile( dir.file( "vomek.log" ) );
    EXPECT_NE( std::string::npos, log.find( "root full path: '" + ShownHostPath( dir.path() + "/" ) + "'\n" ) ) << log;
    EXPECT_NE( std::string::npos, log.find( "exit code of vomek: 0\n" ) ) << log;
}

TEST( CommandLine, ProgramFoundIgnoringCaseWithComBeforeExe )
{
    TempDir dir;
    CopyFile( std::string( DOS_FIXTURE_DIR ) + "/HALT.COM", dir.file( "Halt.com" ) );
    WriteFile( dir.file( "HALT.EXE" ), "not an executable" );
    for ( const char * name : { "halt", "HALT", "halt.COM" } )
    {
        auto r = RunVomek( { "-t", name }, dir.path() );
        EXPECT_EQ( 0, r.exitCode ) << name << ": " << r.out;
        EXPECT_NE( std::string::npos, ReadFile( dir.file( "vomek.log" ) ).find( "exit code of vomek: 0" ) ) << name;
    }
}

// An 80286 counts its own cycles, and its code is translated as the 8086's is.
TEST( CommandLine, PerformanceReportOfAn80286 )
{
    TempDir dir;
    CopyFile( std::string( DOS_FIXTURE_DIR ) + "/CPU286.COM", dir.file( "CPU286.COM" ) );
    auto r = RunVomek( { "-p", "--cpu=80286", "cpu286" }, dir.path() );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_EQ( 0u, r.out.find( "0A60\r\n" ) ) << r.out;
    EXPECT_NE( std::string::npos, r.out.find( "\n80286 cycles:     " ) ) << r.out;
    EXPECT_EQ( std::string::npos, r.out.find( "\n8086 cycles:" ) ) << r.out;
    EXPECT_NE( std::string::npos, r.out.find( "\nby the reference loop: " ) ) << r.out;
    EXPECT_EQ( std::string::npos, r.out.find( "(100.00%)\n" ) ) << r.out;
}

TEST( CommandLine, PerformanceReportAfterTheRun )
{
    TempDir dir;
    CopyFile( std::string( DOS_FIXTURE_DIR ) + "/HALT.COM", dir.file( "HALT.COM" ) );
    auto r = RunVomek( { "-t", "-p", "halt" }, dir.path() );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_NE( std::string::npos, r.out.find( "\nelapsed milliseconds: " ) ) << r.out;
    EXPECT_NE( std::string::npos, r.out.find( "\n8086 cycles:      " ) );
    EXPECT_NE( std::string::npos, r.out.find( "\nclock rate:" + std::string( 18, ' ' ) + "unbounded\napprox ms at 4.77Mhz: " ) )
        << r.out;
    EXPECT_NE( std::string::npos, r.out.find( " days, " ) );
    EXPECT_NE( std::string::npos, r.out.find( "\nunique first opcodes: " ) );
    EXPECT_NE( std::string::npos, r.out.find( "\nfirst opcodes run: " ) ) << r.out;
    EXPECT_NE( std::string::npos, r.out.find( "\nby the reference loop: " ) ) << r.out;
    EXPECT_NE( std::string::npos, r.out.find( "%)\napp exit code: " ) ) << r.out;
    EXPECT_NE( std::string::npos, r.out.find( "\napp exit code:                       0\n" ) ) << r.out;
    EXPECT_TRUE( FileExists( dir.file( "vomek.log" ) ) );
}

TEST( CommandLine, ClockRateShownInHertz )
{
    TempDir dir;
    CopyFile( std::string( DOS_FIXTURE_DIR ) + "/HALT.COM", dir.file( "HALT.COM" ) );
    auto r = RunVomek( { "-p", "-s:4770000", "halt" }, dir.path() );
    EXPECT_NE( std::string::npos, r.out.find( "\nclock rate:" + std::string( 18, ' ' ) + "4,770,000 Hz\n" ) ) << r.out;
}
