// Real DOS programs (our own NASM sources) run by the built vomek in a temporary root folder
// with mixed-case and long host names. Each program checks its own results and reports the
// first failed check as its exit code.

#include "run_program.hxx"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// A root folder holding the test programs and a few host files with awkward names.
class DosRoot
{
public:
    DosRoot()
    {
        for ( const auto & entry : fs::directory_iterator( DOS_FIXTURE_DIR ) )
            if ( entry.path().extension() == ".COM" || entry.path().extension() == ".EXE" )
                fs::copy_file( entry.path(), fs::path( root.path() ) / entry.path().filename() );
        fs::create_directory( root.file( "Sub" ) );
        fs::create_directory( root.file( "long folder name" ) );
        WriteFile( root.file( "Sub/Inner.c" ), "int x;\n" );
        WriteFile( root.file( "readme.TXT" ), "read me\n" );
        WriteFile( root.file( "verylongname.txt" ), "long one\n" );
        WriteFile( root.file( "verylongnumber2.txt" ), "long two\n" );
        WriteFile( root.file( "Makefile" ), "all:\n" );
    }

    ProgramResult Run( const std::vector<std::string> & programAndArgs, const std::string & input = "",
                       const std::string & below = "" )
    {
        ProgramRun run;
        run.args = { VOMEK_BINARY, "-r:" + root.path() };
        run.args.insert( run.args.end(), programAndArgs.begin(), programAndArgs.end() );
        run.workingDir = root.path() + below;
        run.input = input;
        run.timeoutSeconds = 30;
        return RunProgram( run );
    }

    std::string Host( const std::string & name ) const { return root.file( name ); }

private:
    TempDir root;
};
} // namespace

TEST( DosPrograms, SelfCheckingProgramsPass )
{
    struct Case
    {
        std::vector<std::string> command;
        int exitCode;
        const char * out;
    } cases[] = {
        { { "FIO_ROUNDTRIP.COM" }, 0, "" },    { { "dos_exit3" }, 3, "" },
        { { "DOS_NEST.COM", "3" }, 3, "" },    // three levels of exec, each adding one
        { { "DOS_PARENT.COM" }, 0, "ok\r\n" }, // leaks reclaimed, stdout reopened, TSR, missing program
        { { "DOS_REDIRECT.COM" }, 0, "" },     // stdout forced into a file, inherited by a child
        { { "DOS_LOADONLY.COM" }, 0, "" },     // exec modes 1, 3 and an invalid one
        { { "DOS_RUNEXE.COM" }, 0, "" },       // exec of an MZ program
        { { "CPUFAR.COM" }, 0, "" },           // far transfers, interrupts, DOS calls in loops
    };
    for ( const Case & c : cases )
    {
        DosRoot root;
        ProgramResult r = root.Run( c.command );
        EXPECT_FALSE( r.timedOut ) << c.command[ 0 ];
        EXPECT_EQ( c.exitCode, r.exitCode ) << c.command[ 0 ] << "\n" << r.out << r.err;
        EXPECT_EQ( c.out, r.out ) << c.command[ 0 ];
    }
}

TEST( DosPrograms, FindFirstAndNextListShortNamesWithDosWildcards )
{
    struct Case
    {
        const char * pattern;
        int count;
        const char * names;
    } cases[] = {
        { "*.TXT", 3, "README.TXT\r\nVERYLO~1.TXT\r\nVERYLO~2.TXT\r\n" },
        { "sub\\*.*", 3, ".\r\n..\r\nINNER.C\r\n" },
        { "C:\\MAKE*", 1, "MAKEFILE\r\n" },
        { "*", 4, "HALT\r\nMAKEFILE\r\nSUB\r\nLONGFO~1\r\n" },
        { "long*.*", 1, "LONGFO~1\r\n" },
        { "*.xyz", 218, "" },
        { "nosuch\\*.*", 203, "" },
        // attributes: plain files always, 08h alone only the volume label (none here), the
        // hidden file and folders only when their bits are asked for
        { "/00 sub\\*.*", 1, "INNER.C\r\n" },
        { "/08 sub\\*.*", 218, "" },
        { "/02 sub\\*.*", 2, "HIDDEN~1\r\nINNER.C\r\n" },
        { "/16 sub\\*.*", 4, ".\r\n..\r\nHIDDEN~1\r\nINNER.C\r\n" },
        { "/18 sub\\*.*", 3, ".\r\n..\r\nINNER.C\r\n" },
        { "/20 sub\\*.*", 1, "INNER.C\r\n" },
    };
    for ( const Case & c : cases )
    {
        DosRoot root;
        WriteFile( root.Host( "HALT" ), "" );
        WriteFile( root.Host( "Sub/.hidden" ), "" ); // the host's hidden files
        // the volume's own short names where it keeps them, in the order DOS lists them
        std::string names = c.names;
        for ( auto [ generated, host ] :
              { std::pair { "VERYLO~1.TXT", "verylongname.txt" }, std::pair { "VERYLO~2.TXT", "verylongnumber2.txt" },
                std::pair { "LONGFO~1", "long folder name" }, std::pair { "HIDDEN~1", "Sub/.hidden" } } )
            if ( size_t at = names.find( generated ); std::string::npos != at )
                names.replace( at, strlen( generated ), DosShortName( root.Host( host ), generated ) );
        ProgramResult r = root.Run( { "DOS_FIND.COM", c.pattern } );
        EXPECT_EQ( c.count, r.exitCode ) << c.pattern;
        EXPECT_EQ( names, r.out ) << c.pattern;
    }
}

TEST( DosPrograms, ShortAliasesOpenRenameAndDeleteLongNames )
{
    DosRoot root;
    // the program names the files by the short names DOS sees for them
    for ( auto [ generated, host ] :
          { std::pair { "VERYLO~1.TXT", "verylongname.txt" }, std::pair { "VERYLO~2.TXT", "verylongnumber2.txt" } } )
        RenameInProgram( root.Host( "FIO_ALIAS.COM" ), ShortNameBase( generated ),
                         ShortNameBase( DosShortName( root.Host( host ), generated ) ) );
    ProgramResult r = root.Run( { "FIO_ALIAS.COM" } );
    EXPECT_EQ( 0, r.exitCode ) << r.out;
    EXPECT_EQ( "long one\n", ReadFile( root.Host( "SHORT.TXT" ) ) );
    EXPECT_FALSE( FileExists( root.Host( "verylongname.txt" ) ) );
    EXPECT_FALSE( FileExists( root.Host( "verylongnumber2.txt" ) ) );
    EXPECT_TRUE( fs::is_directory( root.Host( "NewDir" ) ) );
}

TEST( DosPrograms, RedirectedStandardInputAndOutputPassThrough )
{
    DosRoot root;
    ProgramResult r = root.Run( { "DOS_UPCASE.COM" }, "hello\nworld\n" );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_EQ( "HELLO\nWORLD\n", r.out );
    EXPECT_EQ( "done", r.err );
}

TEST( DosPrograms, ForcedStandardOutputReachesTheFile )
{
    DosRoot root;
    ProgramResult r = root.Run( { "DOS_REDIRECT.COM" } );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_EQ( "first\nhello\r\nlast", ReadFile( root.Host( "OUT.TXT" ) ) );
}

TEST( DosPrograms, ExecFindsABareNameAlongThePath )
{
    DosRoot root;
    fs::rename( root.Host( "DOS_HELLO.COM" ), root.Host( "Sub/dos_hello.com" ) );
    ProgramResult r = root.Run( { "-e:path=c:\\sub", "DOS_RUNPATH.COM" } );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_EQ( "hello\r\n", r.out );
    r = root.Run( { "DOS_RUNPATH.COM" } );
    EXPECT_EQ( 102, r.exitCode );
    r = root.Run( { "-e:path=c:\\sub", "DOS_EXECENV.COM" } ); // the child inherits the PATH
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_EQ( "hello\r\n", r.out );
}

TEST( DosPrograms, CRuntimeFilesAndRedirectedInput )
{
    DosRoot root;
    ProgramResult r = root.Run( { "FIO_CSTDIO.COM", "arg" }, "one\ntwo\nthree\n" );
    EXPECT_EQ( 0, r.exitCode ) << r.out;
    EXPECT_EQ( "3 lines\r\n", r.out );
    EXPECT_FALSE( FileExists( root.Host( "CStdio.Txt" ) ) );
}

TEST( DosPrograms, SettingTheHostTrapVectorEndsTheRun )
{
    DosRoot root;
    ProgramResult r = root.Run( { "DOS_VECTOR69.COM" } );
    EXPECT_EQ( 1, r.exitCode );
    EXPECT_NE( std::string::npos, r.err.find( "vector 69h" ) ) << r.err;
}

TEST( DosPrograms, TheCurrentDirectoryIsTheHostOneBelowTheRoot )
{
    DosRoot root;
    ProgramResult r = root.Run( { root.Host( "DOS_FIND.COM" ), "*.*" }, "", "/Sub" );
    EXPECT_EQ( 3, r.exitCode );
    EXPECT_EQ( ".\r\n..\r\nINNER.C\r\n", r.out );
    r = root.Run( { root.Host( "DOS_FIND.COM" ), "..\\..\\..\\sub\\*.c" }, "", "/Sub" );
    EXPECT_EQ( "INNER.C\r\n", r.out );
}

// D: in a folder of its own, beside the root: what the program writes there lands in that
// folder, nothing of it in the root.
TEST( DosPrograms, ADriveMappedToAnotherFolderKeepsToIt )
{
    DosRoot root;
    TempDir d;
    fs::create_directory( d.file( "Sub" ) );
    WriteFile( d.file( "Six.txt" ), "on d\r\n" );
    ProgramResult r = root.Run( { "--drive=D:" + d.path(), "DOS_DRIVES.COM" } );
    EXPECT_EQ( 0, r.exitCode ) << r.out;
    EXPECT_EQ( "d", ReadFile( d.file( "Sub/NEW.TXT" ) ) );
    EXPECT_TRUE( FileExists( d.file( "Sub/FCBFILE.TXT" ) ) );
    EXPECT_FALSE( FileExists( root.Host( "NEW.TXT" ) ) );
    EXPECT_FALSE( FileExists( root.Host( "Sub/NEW.TXT" ) ) );
    EXPECT_FALSE( FileExists( root.Host( "FCBFILE.TXT" ) ) );
}

TEST( DosPrograms, AFolderWalkGoesOnAcrossExecCalls )
{
    DosRoot root;
    ProgramResult r = root.Run( { "DOS_FINDEXEC.COM" } );
    EXPECT_EQ( 3, r.exitCode );
    EXPECT_EQ( "hello\r\nhello\r\nhello\r\n", r.out );
}

// Names with every character DOS allows become host files; a name DOS could not hold, and a
// device name, never does.
TEST( DosPrograms, NamesTakeEveryDosCharacterAndRefuseWhatDosCouldNotHold )
{
    DosRoot root;
    ProgramResult r = root.Run( { "FIO_NAMES.COM" } );
    EXPECT_EQ( 0, r.exitCode ) << r.out << r.err;
    EXPECT_EQ( "via fcb\r\n", r.out );
    EXPECT_FALSE( FileExists( root.Host( "CPI-HEAD.EXE" ) ) );
    // Each file holds the first bytes of its DOS name. Windows keeps the code page 437
    // characters of a name as their Unicode ones (here "äöü.ß"), as it shows a DOS disk's.
    struct Kept
    {
        std::string dos, host;
    } kept[] = {
        { "#%&'()@.`{}", "#%&'()@.`{}" },
        { "!$^_~", "!$^_~" },
        { "\x84\x94\x81.\xe1", HostIsWindows() ? "\xc3\xa4\xc3\xb6\xc3\xbc.\xc3\x9f" : "\x84\x94\x81.\xe1" },
    };
    for ( const Kept & k : kept )
        EXPECT_EQ( k.dos.substr( 0, 4 ), ReadFile( root.Host( k.host ) ) ) << k.host;
    for ( const auto & entry : fs::recursive_directory_iterator( root.Host( "" ) ) )
    {
        std::string name = entry.path().filename().string();
        EXPECT_EQ( std::string::npos, name.find_first_of( "\n\t|<>\"[]+=;," ) ) << name;
        EXPECT_NE( "NUL", name );
        EXPECT_NE( "CON.TXT", name );
    }
}

// Each drive shows the free space of the host file system that holds its folder, in clusters
// of 4 KB; a drive that is not there gives FFFFh.
TEST( DosPrograms, EachDriveShowsItsOwnFreeSpace )
{
    DosRoot root;
    std::string other = fs::exists( "/dev/shm" ) ? "/dev/shm" : root.Host( "Sub" );
    ProgramResult r = root.Run( { "--drive=D:" + other, "DOS_SPACE.COM" } );
    ASSERT_EQ( 0, r.exitCode ) << r.out;
    std::istringstream lines( r.out );
    for ( const std::string & folder : { root.Host( "" ), other } )
    {
        unsigned ax = 0, bx = 0, cx = 0, dx = 0;
        lines >> std::hex >> ax >> bx >> cx >> dx;
        fs::space_info space = fs::space( folder );
        uint64_t total = std::min<uint64_t>( space.capacity / 4096, 0xffff );
        uint64_t available = std::min<uint64_t>( space.available / 4096, total );
        EXPECT_EQ( 8u, ax ) << folder;
        EXPECT_EQ( 512u, cx ) << folder;
        EXPECT_EQ( total, dx ) << folder;
        EXPECT_NEAR( (double) available, (double) bx, 64.0 ) << folder; // others write meanwhile
    }
    unsigned ax = 0;
    lines >> std::hex >> ax;
    EXPECT_EQ( 0xffffu, ax );
}
