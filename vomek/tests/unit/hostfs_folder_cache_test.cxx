// The file system keeps each folder's names between uses: whatever changes a folder, vomek or
// any other process, the next use sees the folder as it is, aliases keep their host names, and
// links out of the drive stay out of reach.

#include "host/dos_filesystem.hxx"
#include "host/host_files.hxx"

#include "file_from_another_process.hxx"
#include "folder_write_time.hxx"
#include "volume_short_names.hxx"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class FolderCache;

struct CacheCase
{
    const char * what;
    std::function<void( FolderCache & )> change;
    const char * dos;  // looked up after the change
    const char * host; // what that finds, below the root; null for a path that leads nowhere
};

// Public: the cases of a table change the tree through it.
class FolderCache : public ::testing::Test
{
public:
    void SetUp() override
    {
        base = fs::temp_directory_path() /
            ( "hostfs-cache-" + std::to_string( getpid() ) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() );
        fs::create_directories( base / "outside" );
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all( base, ec );
    }
    // A new tree for each case, and a file system that has seen all of it.
    void NewTree( const std::string & name )
    {
        root = base / name;
        fs::create_directories( root / "Sub" );
        Touch( "readme.TXT" );
        Touch( "longfilename.txt" );
        Touch( "Sub/Inner.c" );
        dosfs = std::make_unique<CDosFileSystem>();
        dosfs->SetRoot( root.generic_string(), root.generic_string() );
        SeeEverything();
    }
    void SeeEverything()
    {
        for ( const char * pattern : { "*.*", "SUB\\*.*" } )
            ShortNames( pattern );
    }
    void Touch( const std::string & name ) { std::ofstream( root / name ) << "x"; }
    std::string Host( const std::string & relative ) const { return ( root / relative ).generic_string(); }
    // The 8.3 name of the root's entry `name`: the volume's own, else the alias `madeUp`.
    std::string ShortName( const std::string & name, const std::string & madeUp ) const
    {
        return ExpectedShortName( root, name, madeUp );
    }
    std::vector<std::string> ShortNames( const std::string & pattern )
    {
        std::vector<DosDirectoryEntry> entries;
        EXPECT_EQ( 0, dosfs->Search( pattern, entries ) ) << pattern;
        std::vector<std::string> names;
        for ( const DosDirectoryEntry & e : entries )
            names.push_back( e.shortName );
        return names;
    }
    // Creates the file as a DOS create does: a host file, and the file system told.
    void CreateThroughDos( const std::string & name )
    {
        Touch( name );
        dosfs->Changed( Host( name ) );
    }
    // Creates the file from a process of its own, as another program on the host would.
    void CreateFromAnotherProcess( const std::string & name ) { ASSERT_TRUE( CreateFileFromAnotherProcess( root / name ) ); }
    // A link at `at` to `target`; false where the host makes none.
    static bool MakeLink( const fs::path & target, const fs::path & at )
    {
        std::error_code ec;
        fs::is_directory( target ) ? fs::create_directory_symlink( target, at, ec ) : fs::create_symlink( target, at, ec );
        return !ec;
    }

    // Each case in a new tree: its change, then its lookup.
    void RunCases( std::span<const CacheCase> cases )
    {
        int n = 0;
        for ( const CacheCase & c : cases )
        {
            NewTree( "case" + std::to_string( n++ ) );
            c.change( *this );
            DosResolvedPath resolved = dosfs->Resolve( c.dos );
            EXPECT_EQ( c.host ? Host( c.host ) : "", resolved.hostPath ) << c.what;
        }
    }

    fs::path base, root;
    std::unique_ptr<CDosFileSystem> dosfs;
};
} // namespace

TEST_F( FolderCache, EveryChangeToAFolderIsSeenAtItsNextUse )
{
    const CacheCase cases[] = {
        { "created through DOS", []( FolderCache & t ) { t.CreateThroughDos( "Created.Txt" ); }, "CREATED.TXT", "Created.Txt" },
        { "made a folder through the file system",
          []( FolderCache & t ) { ASSERT_EQ( 0, t.dosfs->MakeDirectory( t.Host( "NewDir" ) ) ); }, "NEWDIR", "NewDir" },
        { "renamed through the file system",
          []( FolderCache & t ) { ASSERT_EQ( 0, t.dosfs->RenameEntry( t.Host( "readme.TXT" ), t.Host( "ReadMe.Doc" ) ) ); },
          "README.DOC", "ReadMe.Doc" },
        { "the old name after a rename through the file system",
          []( FolderCache & t ) { ASSERT_EQ( 0, t.dosfs->RenameEntry( t.Host( "readme.TXT" ), t.Host( "ReadMe.Doc" ) ) ); },
          "README.TXT", "README.TXT" },
        { "deleted through the file system",
          []( FolderCache & t ) { ASSERT_EQ( 0, t.dosfs->DeleteFile( t.Host( "readme.TXT" ) ) ); }, "README.TXT", "README.TXT" },
        { "created by the host behind its back", []( FolderCache & t ) { t.Touch( "Foreign.Txt" ); }, "FOREIGN.TXT", "Foreign.Txt" },
        { "created by another process", []( FolderCache & t ) { t.CreateFromAnotherProcess( "Other.Txt" ); }, "OTHER.TXT",
          "Other.Txt" },
        { "created in a subfolder behind its back", []( FolderCache & t ) { t.Touch( "Sub/Foreign.C" ); }, "SUB\\FOREIGN.C",
          "Sub/Foreign.C" },
        { "deleted behind its back", []( FolderCache & t ) { fs::remove( t.root / "readme.TXT" ); }, "README.TXT", "README.TXT" },
        { "renamed behind its back", []( FolderCache & t ) { fs::rename( t.root / "readme.TXT", t.root / "Notes.Txt" ); },
          "NOTES.TXT", "Notes.Txt" },
        // As tar and rsync leave a folder: its modification time is no sign of what changed.
        { "created behind its back, the folder's modification time set back",
          []( FolderCache & t ) { ASSERT_TRUE( ChangeKeepingFolderWriteTime( t.root, [ & ] { t.Touch( "Restored.Txt" ); } ) ); },
          "RESTORED.TXT", "Restored.Txt" },
        { "a folder made anew behind its back",
          []( FolderCache & t ) {
              fs::remove_all( t.root / "Sub" );
              fs::create_directory( t.root / "Sub" );
              t.Touch( "Sub/Fresh.C" );
          },
          "SUB\\FRESH.C", "Sub/Fresh.C" },
    };
    RunCases( cases );
}

TEST_F( FolderCache, LinksPutInBehindItsBackLeadNowhere )
{
    if ( !MakeLink( base / "outside", base / "probe" ) )
        GTEST_SKIP() << "this host makes no symbolic links";
    const CacheCase cases[] = {
        { "a file replaced by a link out of the drive behind its back",
          []( FolderCache & t ) {
              fs::remove( t.root / "readme.TXT" );
              ASSERT_TRUE( MakeLink( t.base / "outside", t.root / "readme.TXT" ) );
          },
          "README.TXT\\X", nullptr },
        { "the current directory replaced by a link out of the drive behind its back",
          []( FolderCache & t ) {
              ASSERT_EQ( 0, t.dosfs->ChangeDirectory( "SUB" ) );
              t.dosfs->Resolve( "X.TXT" );
              fs::remove_all( t.root / "Sub" );
              ASSERT_TRUE( MakeLink( t.base / "outside", t.root / "Sub" ) );
          },
          "X.TXT", nullptr },
    };
    RunCases( cases );
}

TEST_F( FolderCache, SearchesShowWhatChangedSinceTheLastOne )
{
    NewTree( "search" );
    CreateFromAnotherProcess( "Other.Txt" );
    CreateThroughDos( "MINE.TXT" );
    fs::remove( root / "readme.TXT" );
    EXPECT_EQ( std::vector<std::string>( { "MINE.TXT", "OTHER.TXT", "SUB", ShortName( "longfilename.txt", "LONGFI~1.TXT" ) } ),
               ShortNames( "*.*" ) );
    EXPECT_EQ( std::vector<std::string>( { "OTHER.TXT" } ), ShortNames( "other.txt" ) );
}

// A program that found a file by its alias finds it again by the same one, whatever came
// into the folder meanwhile, and a new name that sorts before it gets another alias.
TEST_F( FolderCache, AliasesKeepTheirHostNamesAcrossCreations )
{
    NewTree( "aliases" );
    std::string first = ShortName( "longfilename.txt", "LONGFI~1.TXT" );
    EXPECT_EQ( Host( "longfilename.txt" ), dosfs->Resolve( first ).hostPath );
    Touch( "longfiddle.txt" );
    CreateThroughDos( "longfield.txt" );
    CreateFromAnotherProcess( "longfiasco.txt" );
    EXPECT_EQ( Host( "longfilename.txt" ), dosfs->Resolve( first ).hostPath );
    std::string fiddle = ShortName( "longfiddle.txt", "LONGFI~3.TXT" );
    EXPECT_EQ( std::vector<std::string>( { ShortName( "longfiasco.txt", "LONGFI~2.TXT" ), fiddle,
                                           ShortName( "longfield.txt", "LONGFI~4.TXT" ), first } ),
               ShortNames( "LONG*.*" ) );
    EXPECT_EQ( Host( "longfiddle.txt" ), dosfs->Resolve( fiddle ).hostPath );
}

// Several host names that differ only in case: each search for the name finds all of them.
TEST_F( FolderCache, ANameWithoutWildcardsFindsEveryCaseOfIt )
{
    NewTree( "cases" );
    if ( HostIsCaseVariant( Host( "readme.TXT" ), Host( "README.TXT" ) ) )
        GTEST_SKIP() << "names that differ only in case are one name on this host";
    Touch( "README.TXT" );
    Touch( "ReadMe.txt" );
    std::vector<DosDirectoryEntry> entries;
    ASSERT_EQ( 0, dosfs->Search( "readme.txt", entries ) );
    std::vector<std::string> hostNames;
    for ( const DosDirectoryEntry & e : entries )
        hostNames.push_back( e.hostName );
    EXPECT_EQ( std::vector<std::string>( { "README.TXT", "ReadMe.txt", "readme.TXT" } ), hostNames );
    EXPECT_EQ( Host( "README.TXT" ), dosfs->Resolve( "readme.txt" ).hostPath );
    EXPECT_EQ( Host( "ReadMe.txt" ), dosfs->Resolve( "ReadMe.txt" ).hostPath );
}

TEST_F( FolderCache, ProgramsAreFoundIgnoringCase )
{
    NewTree( "programs" );
    Touch( "Tool.Exe" );
    struct Case
    {
        std::string asked;
        std::string found;
    } cases[] = {
        { Host( "Tool.Exe" ), Host( "Tool.Exe" ) },
        { Host( "TOOL.EXE" ), Host( "Tool.Exe" ) },
        { Host( "SUB" ), "" }, // a folder is no program
        { Host( "tool.com" ), "" },
    };
    // A host whose names ignore case finds the file under the name as it was asked for.
    auto expectFound = [ & ]( const std::string & expected, const std::string & asked ) {
        std::string found = dosfs->FindFileIgnoringCase( asked );
        EXPECT_TRUE( expected == found || HostIsCaseVariant( found, expected ) ) << asked << " found " << found;
    };
    for ( const Case & c : cases )
        expectFound( c.found, c.asked );
    CreateFromAnotherProcess( "Late.Com" );
    expectFound( Host( "Late.Com" ), Host( "LATE.COM" ) );
}

// A listing is trusted past its one use only once the folder's change time lies a whole step
// of the host file system back, so that no later change can give the folder the same time.
TEST( FolderChangeTime, AListingIsTrustedOnceTheFoldersTimeIsAStepOld )
{
    struct Case
    {
        HostTimestamp changed;
        HostTimestamp now;
        bool couldGoUnseen;
    } cases[] = {
        { { 100, 123456789 }, { 100, 123456789 }, true },  // the same tick
        { { 100, 123456789 }, { 100, 123456790 }, false }, // nanosecond stamps: any later tick
        { { 100, 120000000 }, { 100, 125000000 }, true },  // stamps in steps of 10 ms
        { { 100, 120000000 }, { 100, 130000000 }, false },
        { { 100, 0 }, { 101, 500000000 }, true }, // whole seconds (FAT: two)
        { { 100, 0 }, { 102, 0 }, false },
        { { 100, 500 }, { 99, 0 }, true }, // a time ahead of the clock
    };
    for ( const Case & c : cases )
        EXPECT_EQ( c.couldGoUnseen, ChangeCouldGoUnseen( c.changed, c.now ) )
            << c.changed.seconds << "." << c.changed.nanoseconds << " at " << c.now.seconds << "." << c.now.nanoseconds;
}
