// The file information of ZFILE frames, both ways, and the time stamps in it.

#include "files/dos_time.hxx"
#include "log/log_lines.hxx"
#include "session/file_info.hxx"

#include <gtest/gtest.h>

namespace vyk {
namespace {

std::string AsText( const std::vector<std::uint8_t> & bytes ) { return { bytes.begin(), bytes.end() }; }

TEST( FileInfo, TheSenderWritesNameSizeTimeAndBatchFigures )
{
    OfferedFile f{ "report.txt", 12345, 0755, false, 3, 20000 };
    EXPECT_EQ( AsText( BuildFileInfo( f ) ),
               std::string( "report.txt\0"
                            "12345 755 0 0 3 20000\0",
                            33 ) );
    f.chatOffer = true;
    const std::string withChat = AsText( BuildFileInfo( f ) );
    EXPECT_NE( withChat.find( " 0 " + ChatOfferField() + " 3 " ), std::string::npos );
    EXPECT_EQ( ChatOfferField().size(), 12u );
}

TEST( FileInfo, OfferedNames )
{
    EXPECT_EQ( OfferedName( "C:\\DATA\\REPORT.TXT", true ), "/data/report.txt" );
    EXPECT_EQ( OfferedName( "C:\\DATA\\REPORT.TXT", false ), "report.txt" );
    EXPECT_EQ( OfferedName( "dir/Sub/File.Bin", false ), "file.bin" );
    EXPECT_EQ( OfferedName( "dir/Sub/File.Bin", true ), "dir/sub/file.bin" );
}

TEST( FileInfo, TheReceiverReadsWhatIsThere )
{
    const std::string wire( "docs/a.txt\0"
                            "2000000 14371573651 100644 0 2 4000000\0",
                            51 );
    const ReceivedFileInfo info = ParseFileInfo( { wire.begin(), wire.end() } );
    EXPECT_EQ( info.rawName, "docs/a.txt" );
    EXPECT_EQ( info.size, 2000000u );
    EXPECT_EQ( info.modified, 014371573651 );
    EXPECT_EQ( info.filesLeft, 2u );
    EXPECT_EQ( info.bytesLeft, 4000000u );
    // lrzsz's minimal form: only the name and the size.
    const std::string shortForm( "x\0"
                                 "5",
                                 3 );
    EXPECT_EQ( ParseFileInfo( { shortForm.begin(), shortForm.end() } ).size, 5u );
    EXPECT_EQ( ParseFileInfo( {} ).rawName, "" );
}

TEST( FileInfo, OctalNumbers )
{
    EXPECT_EQ( Octal( 0 ), "0" );
    EXPECT_EQ( Octal( 8 ), "10" );
    EXPECT_EQ( Octal( -9 ), "-11" );
}

TEST( DosTime, SecondsSince1970WithLeapYears )
{
    EXPECT_EQ( SecondsSince1970( { 1970, 1, 1, 0, 0, 0 } ), 0 );
    EXPECT_EQ( SecondsSince1970( { 2000, 3, 1, 0, 0, 0 } ), 951868800 );
    EXPECT_EQ( SecondsSince1970( { 2100 - 1, 12, 31, 23, 59, 58 } ), 4102444798 );
    const auto back = DosDateTimeFromSeconds( 951868800 + 3661 );
    ASSERT_TRUE( back );
    EXPECT_EQ( *back, ( DosDateTime{ 2000, 3, 1, 1, 1, 1 } ) );
    EXPECT_FALSE( DosDateTimeFromSeconds( 4102444800 ) );
}

TEST( LogLines, DszFormat )
{
    LogEntry e;
    e.letter = 'Z';
    e.name = "C:\\IN\\REPORT.TXT";
    e.bytesThisTransfer = 12345;
    e.lineSpeed = 19200;
    e.cps = 1700;
    e.blockSize = 1024;
    e.serialNumber = 0;
    EXPECT_EQ( DszLogLine( e, false ), "Z  12345 19200 bps 1700 cps   0 errors     0 1024 c:/in/report.txt 0" );
    EXPECT_EQ( DszLogLine( e, true ), "Z  12345 19200 bps 1700 cps   0 errors     0 1024 c:\\in\\report.txt 0" );
    e.letter = 'S';
    EXPECT_EQ( DszLogLine( e, false ).front(), 'E' );
}

TEST( LogLines, OwnFormat )
{
    LogEntry e;
    e.letter = 'z';
    e.startPosition = 5000;
    e.bytesThisTransfer = 5000;
    e.seconds = 3;
    e.cps = 1666;
    e.errors = 2;
    e.start = { 2006, 9, 2, 7, 5, 9 };
    EXPECT_EQ( OwnLogLine( e, "/data/Report.txt" ),
               "z 09-02-06 07:05:09  /data/report.txt, 5000/10000 bytes, 3 s, 1666 cps, 2 errors" );
    EXPECT_EQ( OwnLogLine( e, "$time$.t" ).substr( 21, 10 ), "$time$.t, " );
    EXPECT_EQ( TimeSyncLogLine( { 2006, 9, 2, 7, 5, 9 }, 42 ), "T 09-02-06 07:05:09  +42s" );
    EXPECT_EQ( TimeSyncLogLine( { 2006, 9, 2, 7, 5, 9 }, -3 ), "T 09-02-06 07:05:09  -3s" );
}

} // namespace
} // namespace vyk
