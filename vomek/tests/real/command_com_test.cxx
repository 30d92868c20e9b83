// COMMAND.COM 2.0 run with /C, as a user runs one command or a batch file from Linux.

#include "dos_root.hxx"

#include <ctime>
#include <filesystem>
#include <utime.h>

namespace
{
class CommandCom : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DOS_PROGRAMS();
        root.Install( "msdos-2.0", "COMMAND.COM", "command.com" );
        root.Write( "Hello.Txt", Dos( "hello there\n" ) );
        root.Write( "Docs/Notes.txt", Dos( "a note\n" ) );
    }

    // The command's output after the empty line COMMAND.COM starts with. `options` are vomek's
    // own, given before the comspec.
    ProgramResult Command( const std::string & line, const std::string & below = "", std::vector<std::string> options = {} )
    {
        std::vector<std::string> program = { below.empty() ? "command.com" : root.Host( "command.com" ), "/C" };
        program.push_back( line );
        options.push_back( "-e:COMSPEC=C:\\COMMAND.COM" );
        return root.Run( options, program, "", below, 30 );
    }

    RealDosRoot root;
};

bool Contains( const std::string & text, const std::string & part ) { return std::string::npos != text.find( part ); }
} // namespace

TEST_F( CommandCom, VerShowsThreeThirty )
{
    ProgramResult r = Command( "VER" );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_TRUE( Contains( r.out, "MS-DOS Version  3.30\r\n" ) ) << r.out;
}

TEST_F( CommandCom, VerShowsTheVersionGivenOnTheCommandLine )
{
    for ( const char * version : { "4.00", "5.00", "2.11" } )
    {
        ProgramResult r = Command( "VER", "", { std::string( "--dos-version=" ) + version } );
        EXPECT_EQ( 0, r.exitCode ) << version;
        EXPECT_TRUE( Contains( r.out, std::string( "MS-DOS Version  " ) + version + "\r\n" ) ) << r.out;
    }
}

TEST_F( CommandCom, DirListsFilesAndFoldersWithoutAVolumeLabel )
{
    ProgramResult r = Command( "DIR" );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_TRUE( Contains( r.out, " Volume in drive C has no label\r\n" ) ) << r.out;
    EXPECT_TRUE( Contains( r.out, " Directory of  C:\\\r\n" ) ) << r.out;
    EXPECT_TRUE( Contains( r.out, "HELLO    TXT" ) ) << r.out;
    EXPECT_TRUE( Contains( r.out, "COMMAND  COM" ) ) << r.out;
    EXPECT_TRUE( Contains( r.out, "\r\nDOCS     " ) ) << r.out;
    EXPECT_TRUE( Contains( r.out, "        3 File(s) " ) ) << r.out;

    r = Command( "DIR docs\\*.txt" );
    EXPECT_TRUE( Contains( r.out, " Directory of  C:\\" ) ) << r.out;
    EXPECT_TRUE( Contains( r.out, "NOTES    TXT" ) ) << r.out;
    EXPECT_TRUE( Contains( r.out, "        1 File(s) " ) ) << r.out;
}

TEST_F( CommandCom, CopyRenTypeAndDelWorkOnHostFiles )
{
    ProgramResult r = Command( "COPY hello.txt Copy1.Txt" );
    EXPECT_TRUE( Contains( r.out, "        1 File(s) copied\r\n" ) ) << r.out;
    EXPECT_EQ( Dos( "hello there\n" ), root.Read( "COPY1.TXT" ) );

    Command( "REN copy1.txt Renamed.Txt" );
    EXPECT_FALSE( root.Exists( "COPY1.TXT" ) );
    EXPECT_EQ( Dos( "hello there\n" ), root.Read( "RENAMED.TXT" ) );

    r = Command( "TYPE renamed.txt" );
    EXPECT_TRUE( Contains( r.out, "hello there\r\n" ) ) << r.out;

    Command( "DEL renamed.txt" );
    EXPECT_FALSE( root.Exists( "RENAMED.TXT" ) );
    EXPECT_TRUE( root.Exists( "Hello.Txt" ) );

    r = Command( "COPY nosuch.txt x.txt" );
    EXPECT_TRUE( Contains( r.out, "        0 File(s) copied\r\n" ) ) << r.out;
    EXPECT_FALSE( root.Exists( "X.TXT" ) );
}

TEST_F( CommandCom, BatchFileWithForEchoAndIfExist )
{
    root.Write( "Test.Bat",
                Dos( "ECHO OFF\n"
                     "FOR %%F IN (a b c) DO ECHO item %%F\n"
                     "IF EXIST hello.txt ECHO found hello\n"
                     "IF EXIST nosuch.txt ECHO found nosuch\n"
                     "IF NOT EXIST nosuch.txt ECHO no nosuch\n"
                     "ECHO %1 and %2\n" ) );
    ProgramResult r = Command( "test one two" );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_TRUE( Contains( r.out, "item a\r\nitem b\r\nitem c\r\nfound hello\r\nno nosuch\r\none and two\r\n" ) ) << r.out;
    EXPECT_FALSE( Contains( r.out, "found nosuch" ) ) << r.out;
}

TEST_F( CommandCom, CdShowsTheCurrentDirectoryInUpperCase )
{
    ProgramResult r = Command( "CD", "Docs" );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_TRUE( Contains( r.out, "C:\\DOCS\r\n" ) ) << r.out;
}

// D: in a folder of its own beside the root: COMMAND.COM changes to it, keeps a current
// directory there while C: keeps its own, lists it and copies between the drives.
TEST_F( CommandCom, WorksOnADriveMappedToAnotherFolder )
{
    TempDir d;
    std::filesystem::create_directory( d.file( "Sub" ) );
    WriteFile( d.file( "Six.txt" ), Dos( "on d\n" ) );
    CopyFile( std::string( DOS_FIXTURE_DIR ) + "/DOS_HELLO.COM", d.file( "Sub/Hi.com" ) );
    root.Write( "Drives.Bat",
                Dos( "D:\nCD SUB\nCD\nCOPY C:HELLO.TXT\nC:\nCD\nCD D:\nDIR D:\n"
                     "COPY D:\\SIX.TXT C:\nTYPE D:HELLO.TXT\nD:HI\nDIR E:\n" ) );
    ProgramResult r = Command( "drives", "", { "--drive=D:" + d.path() } );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_TRUE( Contains( r.out, "D>CD\r\nD:\\SUB\r\n" ) ) << r.out;
    EXPECT_TRUE( Contains( r.out, "C>CD\r\nC:\\\r\n" ) ) << r.out;
    EXPECT_TRUE( Contains( r.out, "C>CD D:\r\nD:\\SUB\r\n" ) ) << r.out;
    EXPECT_TRUE( Contains( r.out, " Volume in drive D has no label\r\n Directory of  D:\\SUB\r\n" ) ) << r.out;
    EXPECT_TRUE( Contains( r.out, "\r\nHELLO    TXT" ) ) << r.out;
    EXPECT_TRUE( Contains( r.out, "C>TYPE D:HELLO.TXT\r\nhello there\r\n" ) ) << r.out;
    EXPECT_TRUE( Contains( r.out, "C>D:HI\r\nhello\r\n" ) ) << r.out; // found in D:'s current directory
    EXPECT_TRUE( Contains( r.out + r.err, "Invalid drive specification" ) ) << r.out;
    EXPECT_EQ( Dos( "hello there\n" ), ReadFile( d.file( "Sub/HELLO.TXT" ) ) );
    EXPECT_EQ( Dos( "on d\n" ), root.Read( "SIX.TXT" ) );
    EXPECT_FALSE( root.Exists( "SUB" ) );
}

// Host links that lead out of the root: nothing is read or written through them.
TEST_F( CommandCom, LinksOutOfTheRootAreNotFollowed )
{
    if ( HostIsWindows() )
        GTEST_SKIP() << "the links need symbolic links, which Wine does not make";
    TempDir outside;
    WriteFile( outside.file( "Secret.txt" ), Dos( "secret\n" ) );
    std::filesystem::create_directory_symlink( outside.path(), root.Host( "Out" ) );
    std::filesystem::create_symlink( outside.file( "Secret.txt" ), root.Host( "Pw" ) );
    std::filesystem::create_symlink( outside.file( "Made.txt" ), root.Host( "Dangle" ) );
    root.Write( "Links.Bat", Dos( "TYPE OUT\\SECRET.TXT\nTYPE PW\nCOPY HELLO.TXT DANGLE\nCOPY HELLO.TXT OUT\nDIR\n" ) );
    ProgramResult r = Command( "links" );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_FALSE( Contains( r.out, "secret" ) ) << r.out;
    EXPECT_FALSE( Contains( r.out, "OUT      " ) ) << r.out;
    EXPECT_FALSE( Contains( r.out, "PW       " ) ) << r.out;
    EXPECT_FALSE( FileExists( outside.file( "Made.txt" ) ) );
    EXPECT_FALSE( FileExists( outside.file( "HELLO.TXT" ) ) );
    EXPECT_EQ( Dos( "secret\n" ), ReadFile( outside.file( "Secret.txt" ) ) );
}

// COMMAND.COM reloads its transient part from the file COMSPEC names, so in a subfolder it
// needs the COMSPEC given on the command line, not a second one after the built-in value.
TEST_F( CommandCom, RunsInASubfolderThroughComspec )
{
    ProgramResult r = Command( "TYPE notes.txt", "Docs" );
    EXPECT_FALSE( r.timedOut );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_TRUE( Contains( r.out, "a note\r\n" ) ) << r.out;
    EXPECT_FALSE( Contains( r.out, "Insert COMMAND.COM disk" ) ) << r.out;
}

// DOS takes "-" and the other punctuation of its name characters into a name: DEL found
// nothing here once, and a makefile's intermediate file stayed behind.
TEST_F( CommandCom, DelAndCopyTakeNamesWithEveryDosNameCharacter )
{
    root.Write( "Cpi-Head.Exe", "x" );
    root.Write( "A#(1)~.{_}", "y" );
    Command( "COPY a#(1)~.{_} B@$!&.%-'" );
    EXPECT_EQ( "y", root.Read( "B@$!&.%-'" ) );
    Command( "DEL CPI-HEAD.EXE" );
    EXPECT_FALSE( root.Exists( "Cpi-Head.Exe" ) );
}

// DIR reads size, date and time from the directory entry that the FCB search writes.
TEST_F( CommandCom, DirShowsSizeDateTimeAndFolders )
{
    root.Write( "Six.Txt", "sixth\r\n" );
    struct tm local = {};
    local.tm_year = 91;
    local.tm_mon = 4;
    local.tm_mday = 17;
    local.tm_hour = 14;
    local.tm_min = 30;
    local.tm_isdst = -1;
    time_t when = mktime( &local );
    struct utimbuf times = { when, when };
    ASSERT_EQ( 0, utime( root.Host( "Six.Txt" ).c_str(), &times ) );
    ProgramResult r = Command( "DIR" );
    EXPECT_TRUE( Contains( r.out, "\r\nSIX      TXT        7   5-17-91   2:30p\r\n" ) ) << r.out;
    EXPECT_TRUE( Contains( r.out, "\r\nDOCS         <DIR>   " ) ) << r.out;
}

// Device names are found by the search COPY makes first, and opened as the devices.
TEST_F( CommandCom, CopyAndTypeUseDeviceNames )
{
    ProgramResult r = root.Run( { "-e:COMSPEC=C:\\COMMAND.COM" }, { "command.com", "/C", "COPY CON B.TXT" },
                                "first line\r\nsecond\r\n\x1a\r\n", "", 30 );
    EXPECT_FALSE( r.timedOut );
    EXPECT_FALSE( Contains( r.out, "File not found" ) ) << r.out;
    EXPECT_EQ( "first line\r\nsecond\r\n", root.Read( "B.TXT" ) );

    r = Command( "COPY hello.txt CON" );
    EXPECT_TRUE( Contains( r.out, "hello there\r\n        1 File(s) copied\r\n" ) ) << r.out;
    r = Command( "TYPE hello.txt > NUL" );
    EXPECT_FALSE( Contains( r.out, "hello there" ) ) << r.out;
    r = Command( "COPY hello.txt NUL" );
    EXPECT_TRUE( Contains( r.out, "        1 File(s) copied\r\n" ) ) << r.out;
    for ( const char * device : { "CON", "NUL" } )
        EXPECT_FALSE( root.Exists( device ) ) << device;
}

// A batch line holds a bare line feed inside a redirection's file name: DOS could not hold that
// name, and no host file gets it.
TEST_F( CommandCom, ARedirectionToANameDosCouldNotHoldCreatesNothing )
{
    root.Write( "Lf.Bat", "ECHO OFF\r\nECHO hi > Q\nR\r\nECHO done\r\n" );
    ProgramResult r = Command( "LF" );
    EXPECT_TRUE( Contains( r.out + r.err, "File creation error" ) ) << r.out << r.err;
    for ( const auto & entry : std::filesystem::directory_iterator( root.Host( "" ) ) )
        EXPECT_EQ( std::string::npos, entry.path().filename().string().find( '\n' ) ) << entry.path();
}
