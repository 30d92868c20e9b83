#include "host/dos_filesystem.hxx"
#include "host/host_files.hxx"
#include "volume_short_names.hxx"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// A root folder with mixed-case and long names, and a file system over it.
class HostFs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base = fs::temp_directory_path() /
            ( "hostfs-" + std::to_string( getpid() ) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() );
        root = base / "root";
        fs::create_directories( root / "Sub" / "Deeper" );
        fs::create_directories( root / "long folder name" );
        fs::create_directories( base / "outside" );
        Touch( "readme.TXT" );
        Touch( "Makefile" );
        Touch( "verylongname.txt" );
        Touch( "verylongnumber2.txt" );
        Touch( "Sub/Inner.c" );
        Touch( "long folder name/x.dat" );
        dosfs.SetRoot( root.generic_string(), root.generic_string() );
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions( root, fs::perms::owner_all, fs::perm_options::add, ec );
        fs::remove_all( base, ec );
    }
    void Touch( const std::string & name, const std::string & text = "x" ) { std::ofstream( root / name ) << text; }
    std::string Host( const std::string & relative ) const
    {
        return relative.empty() ? ( root / "" ).generic_string() : ( root / relative ).generic_string();
    }
    // The 8.3 name of the entry `name` of the root, or of its folder `folder`: the volume's own,
    // else the alias `madeUp` that vomek gives it.
    std::string ShortName( const std::string & name, const std::string & madeUp, const std::string & folder = "" ) const
    {
        return ExpectedShortName( folder.empty() ? root : root / folder, name, madeUp );
    }
    std::vector<std::string> ShortNames( const std::string & pattern )
    {
        std::vector<DosDirectoryEntry> entries;
        EXPECT_EQ( 0, dosfs.Search( pattern, entries ) );
        std::vector<std::string> names;
        for ( const auto & e : entries )
            names.push_back( e.shortName );
        return names;
    }
    fs::path base, root;
    CDosFileSystem dosfs;
};
} // namespace

TEST_F( HostFs, DosPathsTranslateBelowTheRoot )
{
    struct Case
    {
        std::string dos;
        std::string host;
    } cases[] = {
        { "README.TXT", Host( "readme.TXT" ) },
        { "C:\\README.TXT", Host( "readme.TXT" ) },
        { "D:/sub//inner.C", Host( "Sub/Inner.c" ) },
        { "\\SUB\\DEEPER\\NEW.TXT", Host( "Sub/Deeper/NEW.TXT" ) },
        { "sub\\..\\makefile", Host( "Makefile" ) },
        { "NewFile.Txt", Host( "NewFile.Txt" ) },
        { ShortName( "verylongname.txt", "VERYLO~1.TXT" ), Host( "verylongname.txt" ) },
        { "verylongname.TXT", Host( "verylongname.txt" ) },
        { ShortName( "long folder name", "LONGFO~1" ) + "\\X.DAT", Host( "long folder name/x.dat" ) },
        { "FOO.", Host( "FOO" ) },
        { "*.", Host( "*." ) },
        { "README.TXT.", Host( "readme.TXT" ) },
    };
    for ( const Case & c : cases )
        EXPECT_EQ( c.host, dosfs.Resolve( c.dos ).hostPath ) << c.dos;
}

TEST_F( HostFs, HostilePathsStayInsideTheRoot )
{
    struct Case
    {
        const char * dos;
        std::string host;
    } cases[] = {
        { "..\\..\\etc\\passwd", Host( "etc/passwd" ) },
        { "C:\\..\\x", Host( "x" ) },
        { "\\..\\..\\..", Host( "" ) },
        { "/etc/passwd", Host( "etc/passwd" ) },
        { "..\\outside\\f", Host( "outside/f" ) },
        { "sub\\..\\..\\..\\f", Host( "f" ) },
    };
    for ( const Case & c : cases )
        EXPECT_EQ( c.host, dosfs.Resolve( c.dos ).hostPath ) << c.dos;
}

TEST_F( HostFs, DeviceNamesAreDevicesInAnyFolder )
{
    EXPECT_EQ( DosDevice::Console, dosfs.Resolve( "con" ).device );
    EXPECT_EQ( DosDevice::Console, dosfs.Resolve( "C:\\SUB\\CON.TXT" ).device );
    DosResolvedPath nul = dosfs.Resolve( "SUB\\NUL" );
    EXPECT_EQ( DosDevice::Null, nul.device );
    EXPECT_TRUE( nul.folderExists );
    EXPECT_FALSE( dosfs.Resolve( "MISSING\\NUL" ).folderExists );
    EXPECT_EQ( DosDevice::Null, dosfs.Resolve( "lpt1" ).device );
    EXPECT_EQ( DosDevice::Null, dosfs.Resolve( "PRN:" ).device );
    EXPECT_EQ( DosDevice::None, dosfs.Resolve( "CONFIG.SYS" ).device );
}

// A search finds a device name without wildcards as an entry of its own in every existing
// folder; wildcards never match one.
TEST_F( HostFs, SearchesFindDeviceNames )
{
    struct Case
    {
        const char * pattern;
        const char * found;
    } cases[] = {
        { "CON", "CON" }, { "nul", "NUL" }, { "SUB\\CON.TXT", "CON.TXT" }, { "C:\\SUB\\CLOCK$", "CLOCK$" }, { "PRN:", "PRN" },
    };
    for ( const Case & c : cases )
    {
        std::vector<DosDirectoryEntry> entries;
        ASSERT_EQ( 0, dosfs.Search( c.pattern, entries ) ) << c.pattern;
        ASSERT_EQ( 1u, entries.size() ) << c.pattern;
        EXPECT_EQ( c.found, entries[ 0 ].shortName ) << c.pattern;
        EXPECT_EQ( DosAttributeDevice, entries[ 0 ].info.attributes ) << c.pattern;
        EXPECT_EQ( 0u, entries[ 0 ].info.size ) << c.pattern;
        EXPECT_GT( entries[ 0 ].info.dosDate, ( 1 << 5 ) | 1 ) << c.pattern; // today, not 1980
    }
    std::vector<DosDirectoryEntry> entries;
    EXPECT_EQ( 3, dosfs.Search( "MISSING\\NUL", entries ) ); // IF EXIST DIR\NUL tests for a folder so
    EXPECT_TRUE( ShortNames( "C?N" ).empty() );
}

TEST_F( HostFs, PathsWithPartsDosCouldNotHoldNameNothing )
{
    for ( const char * dos : { "Q\nR", "A|B", "SUB\\A<B.TXT", "BAD;\\X.TXT", "A\"B", "\x01" } )
    {
        DosResolvedPath path = dosfs.Resolve( dos );
        EXPECT_FALSE( path.holdable ) << dos;
        EXPECT_TRUE( path.hostPath.empty() ) << dos;
        EXPECT_FALSE( path.folderExists ) << dos;
    }
    EXPECT_TRUE( dosfs.Resolve( "CPI-HEAD.EXE" ).holdable );
    EXPECT_TRUE( dosfs.Resolve( "C:\\SUB\\#1(A)~.{B}" ).holdable );
    std::vector<DosDirectoryEntry> entries;
    EXPECT_EQ( 3, dosfs.Search( "A|*.*", entries ) );
}

TEST_F( HostFs, MissingFoldersAreReported )
{
    EXPECT_TRUE( dosfs.Resolve( "SUB\\NEW.TXT" ).folderExists );
    EXPECT_FALSE( dosfs.Resolve( "NOSUCH\\NEW.TXT" ).folderExists );
    EXPECT_FALSE( dosfs.Resolve( "MAKEFILE\\NEW.TXT" ).folderExists );
}

TEST_F( HostFs, CurrentDirectoryStartsFromTheHostAndNeverLeavesTheRoot )
{
    dosfs.SetRoot( root.generic_string(), ( root / "Sub" / "Deeper" ).generic_string() );
    EXPECT_EQ( "SUB\\DEEPER", dosfs.CurrentDirectory( DosDriveC ) );
    EXPECT_EQ( Host( "Sub/Deeper/A.TXT" ), dosfs.Resolve( "A.TXT" ).hostPath );
    EXPECT_EQ( Host( "Sub/Inner.c" ), dosfs.Resolve( "..\\INNER.C" ).hostPath );
    EXPECT_EQ( 0, dosfs.ChangeDirectory( "..\\..\\..\\.." ) );
    EXPECT_EQ( "", dosfs.CurrentDirectory( DosDriveC ) );
    EXPECT_EQ( 0, dosfs.ChangeDirectory( "long folder name" ) );
    EXPECT_EQ( ShortName( "long folder name", "LONGFO~1" ), dosfs.CurrentDirectory( DosDriveC ) );
    EXPECT_EQ( 3, dosfs.ChangeDirectory( "\\NOSUCH" ) );
    EXPECT_EQ( 3, dosfs.ChangeDirectory( "\\MAKEFILE" ) );
    EXPECT_EQ( ShortName( "long folder name", "LONGFO~1" ), dosfs.CurrentDirectory( DosDriveC ) );

    dosfs.SetRoot( root.generic_string(), ( base / "outside" ).generic_string() );
    EXPECT_EQ( "", dosfs.CurrentDirectory( DosDriveC ) );
    EXPECT_EQ( Host( "f" ), dosfs.Resolve( "f" ).hostPath );
}

// DOS keeps its names in upper case, and a folder whose upper-cased host name belongs to
// another one is shown by its alias, so that the text leads back to the same folder.
TEST_F( HostFs, CurrentDirectoryIsGivenInTheNamesDosSeesThemBy )
{
    fs::create_directories( root / "lower" / "Mixed" );
    fs::create_directories( root / "LOWER" );
    EXPECT_EQ( 0, dosfs.ChangeDirectory( "\\lower\\mixed" ) );
    std::string current = dosfs.CurrentDirectory( DosDriveC );
    // Where host names ignore case, LOWER is lower and no other folder has its name.
    bool oneFolder = HostIsCaseVariant( Host( "lower" ), Host( "LOWER" ) );
    EXPECT_EQ( oneFolder ? "LOWER\\MIXED" : "LOWER~1\\MIXED", current );
    EXPECT_EQ( 0, dosfs.ChangeDirectory( "\\" ) );
    EXPECT_EQ( 0, dosfs.ChangeDirectory( current ) );
    EXPECT_EQ( Host( "lower/Mixed/X" ), dosfs.Resolve( "X" ).hostPath );
}

// D: with a folder of its own: its paths stay in that folder, it keeps its own current
// directory, and a letter without a folder of its own is C:.
TEST_F( HostFs, ADriveWithAFolderOfItsOwnKeepsToIt )
{
    fs::path d = base / "outside";
    fs::create_directories( d / "Deep" );
    std::ofstream( d / "f.txt" ) << "x";
    EXPECT_EQ( DosDriveC, dosfs.HighestDrive() );
    dosfs.MapDrive( 3, d.generic_string() );
    EXPECT_EQ( 3, dosfs.HighestDrive() );
    struct Case
    {
        const char * dos;
        std::string host;
    } cases[] = {
        { "D:\\F.TXT", ( d / "f.txt" ).generic_string() },
        { "d:f.txt", ( d / "f.txt" ).generic_string() },
        { "D:\\..\\..\\F.TXT", ( d / "f.txt" ).generic_string() },
        { "D:..\\x", ( d / "x" ).generic_string() },
        { "D:/deep//y", ( d / "Deep" / "y" ).generic_string() },
        { "E:\\README.TXT", Host( "readme.TXT" ) },
        { "a:sub", Host( "Sub" ) },
    };
    for ( const Case & c : cases )
        EXPECT_EQ( c.host, dosfs.Resolve( c.dos ).hostPath ) << c.dos;
    EXPECT_EQ( 3, dosfs.Resolve( "D:X" ).drive );
    EXPECT_EQ( DosDriveC, dosfs.Resolve( "E:X" ).drive );

    EXPECT_EQ( 0, dosfs.ChangeDirectory( "D:deep" ) );
    EXPECT_EQ( 0, dosfs.ChangeDirectory( "sub" ) );
    EXPECT_EQ( "DEEP", dosfs.CurrentDirectory( 3 ) );
    EXPECT_EQ( "SUB", dosfs.CurrentDirectory( DosDriveC ) );
    EXPECT_EQ( "SUB", dosfs.CurrentDirectory( 0 ) ); // A: is C:
    EXPECT_EQ( ( d / "Deep" / "y" ).generic_string(), dosfs.Resolve( "D:y" ).hostPath );
    EXPECT_EQ( Host( "Sub/y" ), dosfs.Resolve( "y" ).hostPath );
    EXPECT_NE( 0, dosfs.RemoveDirectory( ( d / "Deep" ).generic_string() ) ); // D:'s current directory

    dosfs.SelectDrive( 3 );
    EXPECT_EQ( 3, dosfs.CurrentDrive() );
    EXPECT_EQ( ( d / "Deep" / "y" ).generic_string(), dosfs.Resolve( "y" ).hostPath );
    EXPECT_EQ( ( d / "y" ).generic_string(), dosfs.Resolve( "..\\..\\y" ).hostPath );
    EXPECT_EQ( ( d / "Deep" / "" ).generic_string(), dosfs.CurrentHostFolder( 3 ) );
    EXPECT_EQ( std::vector<std::string>( { "DEEP", "F.TXT" } ), ShortNames( "\\*.*" ) );
    EXPECT_EQ( std::vector<std::string>( { "README.TXT" } ), ShortNames( "C:\\..\\READ*.*" ) );
    dosfs.SelectDrive( 4 ); // E: is not present
    EXPECT_EQ( 3, dosfs.CurrentDrive() );
    dosfs.SelectDrive( 1 ); // B: is C:
    EXPECT_EQ( DosDriveC, dosfs.CurrentDrive() );

    dosfs.SetRoot( root.generic_string(), root.generic_string() ); // a new root drops the other drives
    EXPECT_EQ( DosDriveC, dosfs.HighestDrive() );
    EXPECT_EQ( Host( "F.TXT" ), dosfs.Resolve( "D:\\F.TXT" ).hostPath );
}

// Host links are followed while they stay inside the drive's folder; one that leads out of it
// is as if nothing were there, also where it leads nowhere yet.
TEST_F( HostFs, LinksOutOfTheDrivesFolderLeadNowhere )
{
    std::ofstream( base / "outside" / "secret.txt" ) << "s";
    try
    {
        fs::create_directory_symlink( base / "outside", root / "out" );
        fs::create_symlink( base / "outside" / "secret.txt", root / "pw" );
        fs::create_symlink( base / "outside" / "created.txt", root / "dangle" );
        fs::create_directory_symlink( "Sub", root / "inlink" );
        fs::create_symlink( "../root/readme.TXT", root / "roundabout" );
    }
    catch ( const fs::filesystem_error & error )
    {
        GTEST_SKIP() << "this host makes no symbolic links: " << error.what();
    }
    struct Case
    {
        const char * dos;
        std::string host;
    } cases[] = {
        { "OUT\\SECRET.TXT", "" },
        { "PW", "" },
        { "DANGLE", "" },
        { "\\OUT", "" },
        { "INLINK\\INNER.C", Host( "inlink/Inner.c" ) },
        { "ROUNDA~1", Host( "roundabout" ) },
    };
    for ( const Case & c : cases )
        EXPECT_EQ( c.host, dosfs.Resolve( c.dos ).hostPath ) << c.dos;
    EXPECT_FALSE( dosfs.Resolve( "OUT\\NEW.TXT" ).folderExists );
    EXPECT_EQ( 3, dosfs.ChangeDirectory( "OUT" ) );
    EXPECT_EQ( 0, dosfs.ChangeDirectory( "INLINK" ) );
    EXPECT_EQ( 0, dosfs.ChangeDirectory( "\\" ) );
    std::vector<std::string> all = ShortNames( "*.*" );
    EXPECT_EQ( 0, std::count( all.begin(), all.end(), "OUT" ) );
    EXPECT_EQ( 0, std::count( all.begin(), all.end(), "PW" ) );
    EXPECT_EQ( 1, std::count( all.begin(), all.end(), "INLINK" ) );
    EXPECT_EQ( 1, std::count( all.begin(), all.end(), "ROUNDA~1" ) );
    std::vector<DosDirectoryEntry> entries;
    EXPECT_EQ( 3, dosfs.Search( "OUT\\*.*", entries ) );

    dosfs.MapDrive( 3, ( base / "outside" ).generic_string() ); // a drive whose folder is a link's target
    EXPECT_EQ( ( base / "outside" / "secret.txt" ).generic_string(), dosfs.Resolve( "D:\\SECRET.TXT" ).hostPath );
}

TEST_F( HostFs, SearchListsShortNamesWithDosWildcards )
{
    std::string longFolder = ShortName( "long folder name", "LONGFO~1" );
    std::string first = ShortName( "verylongname.txt", "VERYLO~1.TXT" );
    std::string second = ShortName( "verylongnumber2.txt", "VERYLO~2.TXT" );
    std::vector<std::string> all = ShortNames( "*.*" );
    std::vector<std::string> expected = { longFolder, "MAKEFILE", "README.TXT", "SUB", first, second };
    std::sort( all.begin(), all.end() );
    std::sort( expected.begin(), expected.end() );
    EXPECT_EQ( expected, all );
    EXPECT_EQ( std::vector<std::string>( { "README.TXT", first, second } ), ShortNames( "*.txt" ) );
    EXPECT_EQ( std::vector<std::string>( { ".", "..", "DEEPER", "INNER.C" } ), ShortNames( "c:\\sub\\*.*" ) );
    EXPECT_EQ( std::vector<std::string>( { first } ), ShortNames( "verylongname.txt" ) );
    EXPECT_TRUE( ShortNames( "*.exe" ).empty() );
    std::vector<DosDirectoryEntry> entries;
    EXPECT_EQ( 3, dosfs.Search( "NOSUCH\\*.*", entries ) );
}

TEST_F( HostFs, AliasesStayStableWhileFilesComeAndGo )
{
    std::string second = ShortName( "verylongnumber2.txt", "VERYLO~2.TXT" );
    EXPECT_EQ( Host( "verylongnumber2.txt" ), dosfs.Resolve( second ).hostPath );
    fs::remove( root / "verylongname.txt" );
    Touch( "verylongthird.txt" );
    std::vector<std::string> names = ShortNames( "VERY*.*" );
    EXPECT_EQ( std::vector<std::string>( { second, ShortName( "verylongthird.txt", "VERYLO~3.TXT" ) } ), names );
    Touch( "verylongname.txt" );
    EXPECT_EQ( Host( "verylongname.txt" ), dosfs.Resolve( ShortName( "verylongname.txt", "VERYLO~1.TXT" ) ).hostPath );
}

TEST_F( HostFs, NamesDifferingOnlyInCaseGetDistinctShortNames )
{
    if ( HostIsCaseVariant( Host( "Makefile" ), Host( "MAKEFILE" ) ) )
        GTEST_SKIP() << "names that differ only in case are one name on this host";
    Touch( "MAKEFILE" );
    std::vector<std::string> names = ShortNames( "MAKE*" );
    EXPECT_EQ( std::vector<std::string>( { "MAKEFILE", "MAKEFI~1" } ), names );
    EXPECT_EQ( Host( "MAKEFILE" ), dosfs.Resolve( "makefile" ).hostPath );
    EXPECT_EQ( Host( "Makefile" ), dosfs.Resolve( "MAKEFI~1" ).hostPath );
}

TEST_F( HostFs, AttributesDatesAndSizes )
{
    Touch( "data.bin", "12345" );
    fs::permissions( root / "data.bin", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                     fs::perm_options::remove );
    DosFileInfo info = dosfs.Inspect( Host( "data.bin" ) );
    EXPECT_TRUE( info.isFile );
    EXPECT_EQ( 5u, info.size );
    EXPECT_EQ( DosAttributeArchive | DosAttributeReadOnly, info.attributes );
    EXPECT_EQ( DosAttributeDirectory, dosfs.Inspect( Host( "Sub" ) ).attributes );
    EXPECT_EQ( 0, dosfs.SetAttributes( Host( "data.bin" ), 0 ) );
    EXPECT_EQ( DosAttributeArchive, dosfs.Inspect( Host( "data.bin" ) ).attributes );
    Touch( ".hidden" );
    EXPECT_EQ( DosAttributeArchive | DosAttributeHidden, dosfs.Inspect( Host( ".hidden" ) ).attributes );
    EXPECT_FALSE( dosfs.Inspect( Host( "nothing" ) ).exists );

    uint16_t date = 0, time = 0;
    struct tm t = {};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 9;
    t.tm_hour = 10;
    t.tm_min = 15;
    t.tm_sec = 33;
    t.tm_isdst = -1;
    HostTimeToDos( (int64_t) mktime( &t ), date, time );
    EXPECT_EQ( 10 * 2048 + 15 * 32 + 16, time );
    EXPECT_EQ( ( 2024 - 1980 ) * 512 + 3 * 32 + 9, date );
    HostTimeToDos( 0, date, time );
    EXPECT_EQ( 33, date );
}

TEST_F( HostFs, FileOperationsFollowDosRules )
{
    EXPECT_EQ( 0, dosfs.RenameEntry( Host( "Makefile" ), Host( "GNUmakefile" ) ) );
    EXPECT_NE( 0, dosfs.RenameEntry( Host( "GNUmakefile" ), Host( "readme.TXT" ) ) ); // never replaces
    EXPECT_TRUE( fs::exists( root / "readme.TXT" ) );
    EXPECT_NE( 0, dosfs.DeleteFile( Host( "Sub" ) ) );
    EXPECT_EQ( 0, dosfs.DeleteFile( Host( "GNUmakefile" ) ) );
    EXPECT_NE( 0, dosfs.DeleteFile( Host( "GNUmakefile" ) ) );
    EXPECT_EQ( 0, dosfs.MakeDirectory( Host( "NEWDIR" ) ) );
    EXPECT_NE( 0, dosfs.MakeDirectory( Host( "NEWDIR" ) ) );
    EXPECT_EQ( 0, dosfs.ChangeDirectory( "NEWDIR" ) );
    EXPECT_NE( 0, dosfs.RemoveDirectory( Host( "NEWDIR" ) ) ); // the current directory
    EXPECT_EQ( 0, dosfs.ChangeDirectory( ".." ) );
    EXPECT_EQ( 0, dosfs.RemoveDirectory( Host( "NEWDIR" ) ) );
    EXPECT_NE( 0, dosfs.RemoveDirectory( Host( "Sub" ) ) ); // not empty
}
