// The host file calls as the DOS drives use them, on any host: names in UTF-8 whatever the
// host's own form, names taken as they are, and stream positions past 4 GiB.

#include "host/dos_filesystem.hxx"
#include "host/dos_names.hxx"
#include "host/host_files.hxx"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
std::string Utf8( const fs::path & path )
{
    std::u8string text = path.u8string();
    return std::string( text.begin(), text.end() );
}

fs::path PathOf( const std::string & utf8 ) { return fs::path( std::u8string( utf8.begin(), utf8.end() ) ); }

std::string ReadAll( const std::string & hostPath )
{
    FILE * stream = HostOpenFile( hostPath, "rb" );
    if ( !stream )
        return "(no file)";
    char text[ 64 ] = {};
    size_t got = fread( text, 1, sizeof text, stream );
    fclose( stream );
    return std::string( text, got );
}

class HostFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() /
            ( std::string( "hostfs-files-" ) + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
              std::to_string( std::chrono::steady_clock::now().time_since_epoch().count() ) );
        fs::create_directories( root / "sub" );
        dosfs.SetRoot( Utf8( root ), Utf8( root ) );
    }
    void TearDown() override
    {
        // Names the host would read as others are removed through the host layer first.
        for ( auto made = odd.rbegin(); made != odd.rend(); ++made )
            if ( 0 != HostRemoveFile( *made ) )
                HostRemoveFolder( *made );
        std::error_code ec;
        fs::remove_all( root, ec );
    }

    fs::path root;
    std::vector<std::string> odd; // host paths of entries with such names, in the order made
    CDosFileSystem dosfs;
};

const DosDirectoryEntry * EntryFor( const std::vector<DosDirectoryEntry> & entries, const std::string & hostName )
{
    auto found = std::find_if( entries.begin(), entries.end(),
                               [ & ]( const DosDirectoryEntry & e ) { return hostName == e.hostName; } );
    return found == entries.end() ? nullptr : &*found;
}
} // namespace

// Host names outside ASCII are listed under their UTF-8 bytes, get a short name, and open by it;
// a file made under such a name has it on the host.
TEST_F( HostFiles, NamesBeyondAsciiListAndOpen )
{
    const std::string greeting = "Gr\xC3\xBC\xC3\x9F"
                                 "e.txt";
    std::ofstream( root / PathOf( greeting ) ) << "hello";
    std::vector<DosDirectoryEntry> entries;
    ASSERT_EQ( 0, dosfs.Search( "*.TXT", entries ) );
    const DosDirectoryEntry * entry = EntryFor( entries, greeting );
    ASSERT_NE( nullptr, entry );
    EXPECT_TRUE( IsValidShortName( entry->shortName ) ) << entry->shortName;
    EXPECT_EQ( 5u, entry->info.size );
    DosResolvedPath path = dosfs.Resolve( entry->shortName );
    EXPECT_EQ( dosfs.Root() + greeting, path.hostPath );
    EXPECT_EQ( "hello", ReadAll( path.hostPath ) );

    const std::string street = "Stra\xC3\x9F"
                               "e.txt";
    FILE * made = HostOpenFile( dosfs.Root() + street, "w+b" );
    ASSERT_NE( nullptr, made );
    fputs( "road", made );
    fclose( made );
    EXPECT_TRUE( fs::is_regular_file( root / PathOf( street ) ) );
    dosfs.Changed( dosfs.Root() + street );
    EXPECT_EQ( "road", ReadAll( dosfs.Resolve( dosfs.ShortNameOf( dosfs.Root(), street ) ).hostPath ) );
}

// A name that some hosts would shorten (a trailing space or dot, ".. ") names just that entry:
// it never turns into another name, least of all into "..".
TEST_F( HostFiles, NamesAreTakenAsTheyAre )
{
    DosResolvedPath dots = dosfs.Resolve( "SUB\\.. " );
    ASSERT_FALSE( dots.hostPath.empty() );
    ASSERT_EQ( 0, dosfs.MakeDirectory( dots.hostPath ) );
    odd.push_back( dots.hostPath );
    DosResolvedPath inside = dosfs.Resolve( "SUB\\.. \\ESCAPE.TXT" );
    ASSERT_TRUE( inside.folderExists );
    FILE * made = HostOpenFile( inside.hostPath, "w+b" );
    ASSERT_NE( nullptr, made );
    fclose( made );
    odd.push_back( inside.hostPath );
    EXPECT_TRUE( dosfs.Inspect( inside.hostPath ).isFile );
    EXPECT_FALSE( fs::exists( root / "ESCAPE.TXT" ) );
    EXPECT_FALSE( fs::exists( root / "sub" / "ESCAPE.TXT" ) );
    std::vector<DosDirectoryEntry> entries;
    ASSERT_EQ( 0, dosfs.Search( "SUB\\*.*", entries ) );
    EXPECT_NE( nullptr, EntryFor( entries, ".. " ) );

    ASSERT_EQ( 0, dosfs.MakeDirectory( dosfs.Resolve( "TRAIL " ).hostPath ) );
    odd.push_back( dosfs.Root() + "TRAIL " );
    EXPECT_TRUE( dosfs.Inspect( dosfs.Root() + "TRAIL " ).isFolder );
    EXPECT_FALSE( dosfs.Inspect( dosfs.Root() + "TRAIL" ).exists );
    EXPECT_FALSE( dosfs.Inspect( dosfs.Root() + "TRAIL." ).exists );
}

// Positions past 4 GiB, which a 32-bit long cannot hold (a sparse file where the host keeps
// them so).
TEST_F( HostFiles, StreamPositionsPassFourGiB )
{
    constexpr int64_t FourGiB = int64_t( 1 ) << 32;
    std::string path = dosfs.Root() + "big.dat";
    FILE * made = HostOpenFile( path, "w+b" );
    ASSERT_NE( nullptr, made );
    fclose( made );
    fs::resize_file( root / "big.dat", (uintmax_t) FourGiB + 512 );
    FILE * stream = HostOpenFile( path, "r+b" );
    ASSERT_NE( nullptr, stream );
    ASSERT_EQ( 0, HostSeek( stream, FourGiB + 100, SEEK_SET ) );
    EXPECT_EQ( FourGiB + 100, HostTell( stream ) );
    EXPECT_EQ( 'M', fputc( 'M', stream ) );
    EXPECT_EQ( FourGiB + 101, HostTell( stream ) );
    ASSERT_EQ( 0, HostSeek( stream, 0, SEEK_END ) );
    EXPECT_EQ( FourGiB + 512, HostTell( stream ) );
    ASSERT_EQ( 0, HostSeek( stream, -412, SEEK_CUR ) );
    EXPECT_EQ( 'M', fgetc( stream ) );
    fclose( stream );
}
