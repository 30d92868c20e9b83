// DOS programs that use FCBs the way DOS 1 and 2 programs do, run by the built vomek in a
// temporary root folder. Each checks its own results and reports the first failed check as
// its exit code; these tests add what only the host can see.

#include "run_program.hxx"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
class FcbRoot
{
public:
    FcbRoot()
    {
        for ( const auto & entry : fs::directory_iterator( DOS_FIXTURE_DIR ) )
            if ( 0 == entry.path().filename().string().rfind( "FCB_", 0 ) )
                fs::copy_file( entry.path(), fs::path( root.path() ) / entry.path().filename() );
        WriteFile( root.file( "readme.TXT" ), "read me\n" );
        WriteFile( root.file( "verylongname.txt" ), "long one\n" );
        WriteFile( root.file( ".hidden" ), "hidden\n" ); // the host's hidden files
        NameByShortName( "verylongname.txt", "VERYLO~1.TXT" );
    }

    // Has the programs name a host file by the short name DOS sees for it; returns that name.
    std::string NameByShortName( const std::string & host, const std::string & generated )
    {
        std::string name = DosShortName( root.file( host ), generated );
        RenameInPrograms( ShortNameBase( generated ), ShortNameBase( name ) );
        return name;
    }

    void RenameInPrograms( const std::string & from, const std::string & to )
    {
        for ( const auto & entry : fs::directory_iterator( root.path() ) )
            if ( entry.path().extension() == ".COM" )
                RenameInProgram( entry.path().string(), from, to );
    }

    ProgramResult Run( const std::vector<std::string> & options, const std::string & program )
    {
        ProgramRun run;
        run.args = { VOMEK_BINARY, "-r:" + root.path() };
        run.args.insert( run.args.end(), options.begin(), options.end() );
        run.args.push_back( program );
        run.workingDir = root.path();
        run.timeoutSeconds = 30;
        return RunProgram( run );
    }

    std::string Host( const std::string & name ) const { return root.file( name ); }

    // Host names in the root that a DOS program could not have meant as one file.
    bool HasWildcardNames() const
    {
        for ( const auto & entry : fs::directory_iterator( root.path() ) )
            if ( std::string::npos != entry.path().filename().string().find_first_of( "*?" ) )
                return true;
        return false;
    }

private:
    TempDir root;
};

void ExpectPasses( const ProgramResult & r, const std::string & program )
{
    EXPECT_FALSE( r.timedOut ) << program;
    EXPECT_EQ( 0, r.exitCode ) << program << "\n" << r.out << r.err;
}
} // namespace

TEST( FcbPrograms, RecordsSequentialRandomAndBlockTransfers )
{
    FcbRoot root;
    ExpectPasses( root.Run( {}, "FCB_RECORDS.COM" ), "FCB_RECORDS.COM" );
    EXPECT_FALSE( FileExists( root.Host( "FCBTEST.DAT" ) ) ); // deleted at its end
}

TEST( FcbPrograms, NamesWhateverTheirCaseAndNoHostNameWithWildcards )
{
    FcbRoot root;
    ExpectPasses( root.Run( {}, "FCB_NAMES.COM" ), "FCB_NAMES.COM" );
    EXPECT_EQ( "read me\n", ReadFile( root.Host( "readme.TXT" ) ) );
    EXPECT_EQ( "long one\n", ReadFile( root.Host( "verylongname.txt" ) ) );
    for ( const char * gone : { "ONE.TMP", "TWO.TMP", "THREE.TMP" } )
        EXPECT_FALSE( FileExists( root.Host( gone ) ) ) << gone;
    EXPECT_FALSE( root.HasWildcardNames() );
}

TEST( FcbPrograms, DeleteAndRenameWithWildcardsActOnThePlainFilesMatched )
{
    FcbRoot root;
    for ( const char * name : { "a.tmp", "Mixed.Tmp", "a very long name.tmp", "keep.TMP", ".hide.tmp", "keep.txt" } )
        WriteFile( root.Host( name ), name );
    fs::permissions( root.Host( "keep.TMP" ), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                     fs::perm_options::remove );
    fs::create_directory( root.Host( "dir.tmp" ) );
    for ( const char * name : { "one.OLD", "Two.old", "four.old", "FOUR.NEW", "fives.old" } )
        WriteFile( root.Host( name ), name );
    WriteFile( root.Host( "longfilename.old" ), "long old\n" );
    // the program renames it by a pattern matching its alias but for the alias's last two letters
    std::string alias = ShortNameBase( root.NameByShortName( "longfilename.old", "LONGFI~1.OLD" ) );
    root.RenameInPrograms( "LONGFI??", alias.substr( 0, 6 ) + "??" );

    ExpectPasses( root.Run( {}, "FCB_WILD.COM" ), "FCB_WILD.COM" );

    for ( const char * gone : { "a.tmp", "Mixed.Tmp", "a very long name.tmp", "one.OLD", "Two.old", "longfilename.old" } )
        EXPECT_FALSE( FileExists( root.Host( gone ) ) ) << gone;
    for ( const char * kept : { "keep.TMP", ".hide.tmp", "keep.txt", "four.old", "FOUR.NEW", "fives.old" } )
        EXPECT_EQ( kept, ReadFile( root.Host( kept ) ) ) << kept;
    EXPECT_TRUE( fs::is_directory( root.Host( "dir.tmp" ) ) );
    EXPECT_EQ( "one.OLD", ReadFile( root.Host( "ONE2.NEW" ) ) );
    EXPECT_EQ( "Two.old", ReadFile( root.Host( "TWO.NEW" ) ) );
    EXPECT_EQ( "long old\n", ReadFile( root.Host( alias + ".TXT" ) ) );
    EXPECT_EQ( "read me\n", ReadFile( root.Host( "readme.TXT" ) ) );
    EXPECT_FALSE( root.HasWildcardNames() );
}

TEST( FcbPrograms, SearchWithNormalAndExtendedFcbs )
{
    FcbRoot root;
    ExpectPasses( root.Run( {}, "FCB_SEARCH.COM" ), "FCB_SEARCH.COM" );
    EXPECT_EQ( std::string( 128, '\0' ), ReadFile( root.Host( "FSEARCH/X1.DAT" ) ) );
    EXPECT_TRUE( fs::is_directory( root.Host( "FSEARCH/SUBA" ) ) );
}

TEST( FcbPrograms, ParseFilenameOnATableOfTexts )
{
    FcbRoot root;
    ExpectPasses( root.Run( {}, "FCB_PARSE.COM" ), "FCB_PARSE.COM" );
}

TEST( FcbPrograms, FcbAndHandleFilesSideBySideAndLeakedFcbFilesClosedAtExit )
{
    FcbRoot root;
    ExpectPasses( root.Run( {}, "FCB_MIXED.COM" ), "FCB_MIXED.COM" );
    EXPECT_EQ( std::string( 128, 'L' ), ReadFile( root.Host( "LEAKED.DAT" ) ) );
    EXPECT_EQ( std::string( 128, 'A' ) + std::string( 128, 'C' ), ReadFile( root.Host( "MIXF.DAT" ) ) );
    EXPECT_EQ( std::string( 100, 'B' ) + std::string( 100, 'D' ), ReadFile( root.Host( "mixh.dat" ) ) );
}

TEST( FcbPrograms, TraceLogShowsTheFcb )
{
    FcbRoot root;
    ExpectPasses( root.Run( { "-t" }, "FCB_RECORDS.COM" ), "FCB_RECORDS.COM -t" );
    std::string log = ReadFile( root.Host( "vomek.log" ) );
    for ( const char * line : { "  fcb first 16: ", "    filename     'FCBTEST '", "    ext          'DAT'",
                                "    recSize      128\n", "  read succeded: 44 bytes. recsize 128 bytes\n",
                                "  bytesRead: 300, bytesToRead 512, recordsRead 3\n", "  attempt to write 0 records is ignored\n" } )
        EXPECT_NE( std::string::npos, log.find( line ) ) << line;
}
