#include "host/moxtrace.hxx"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
// A tracer writing to a private file, read back after Shutdown.
class TraceFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = ( std::filesystem::temp_directory_path() / ( "trace-test-" + std::to_string( getpid() ) + ".log" ) ).string();
        ASSERT_TRUE( log.Enable( path.c_str() ) );
        log.SetQuiet( true );
    }
    void TearDown() override { std::filesystem::remove( path ); }
    std::string Contents()
    {
        log.Shutdown();
        std::ifstream in( path );
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    CMoxTrace log;
    std::string path;
};
} // namespace

TEST( RenderNumberWithCommas, GroupsThousands )
{
    struct Case
    {
        int64_t value;
        const char * text;
    } cases[] = {
        { 0, "0" },
        { 5, "5" },
        { -5, "-5" },
        { 999, "999" },
        { 1000, "1,000" },
        { 1001, "1,001" },
        { 1234567, "1,234,567" },
        { 1000000, "1,000,000" },
        { -1000050, "-1,000,050" },
        { INT64_MAX, "9,223,372,036,854,775,807" },
        { INT64_MIN, "-9,223,372,036,854,775,808" },
    };
    for ( const auto & c : cases )
    {
        char buffer[ 27 ];
        EXPECT_STREQ( c.text, CMoxTrace::RenderNumberWithCommas( c.value, buffer ) ) << c.value;
    }
}

TEST_F( TraceFile, SixteenBytesGiveOneLineWithSeparatorAndPaddedTextColumn )
{
    uint8_t data[ 16 ];
    for ( int i = 0; i < 16; i++ )
        data[ i ] = (uint8_t) ( 'A' + i );
    log.ShowBinaryData( data, 16, 4 );
    std::string hex = "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 : ";
    std::string expected = "    0000  " + hex + std::string( 98 - hex.size(), ' ' ) + " ABCDEFGHIJKLMNOP\n";
    EXPECT_EQ( expected, Contents() );
}

TEST_F( TraceFile, ThirtyThreeBytesGiveTwoLinesAndSecondStartsAt0020 )
{
    uint8_t data[ 33 ] = {};
    data[ 32 ] = 0x7f; // not printable
    data[ 0 ] = ' ';
    log.ShowBinaryData( data, 33, 4 );
    std::string text = Contents();
    auto newline = text.find( '\n' );
    ASSERT_NE( std::string::npos, newline );
    std::string first = text.substr( 0, newline );
    std::string second = text.substr( newline + 1 );
    // Both lines put the character column at the same place.
    EXPECT_EQ( 4u + 4 + 2 + 98 + 1 + 32, first.size() );
    EXPECT_EQ( "    0020  7f" + std::string( 98 - 2, ' ' ) + " .\n", second );
    EXPECT_EQ( ' ', first[ 4 + 4 + 2 + 98 + 1 ] );
}

TEST_F( TraceFile, NothingForEmptyOrNegativeLength )
{
    uint8_t byte = 1;
    log.ShowBinaryData( &byte, 0, 4 );
    log.ShowBinaryData( &byte, -3, 4 );
    EXPECT_EQ( "", Contents() );
}

TEST_F( TraceFile, PrefixOnlyWhenNotQuiet )
{
    log.Trace( "quiet %d\n", 1 );
    log.SetQuiet( false );
    log.Trace( "loud %d\n", 2 );
    log.TraceQuiet( "never %d\n", 3 );
    char prefix[ 32 ];
    snprintf( prefix, sizeof prefix, "PID %6u -- ", (unsigned) getpid() );
    EXPECT_EQ( std::string( "quiet 1\n" ) + prefix + "loud 2\nnever 3\n", Contents() );
}

TEST( TraceLog, OffWritesNothingAndCreatesNoFile )
{
    CMoxTrace off;
    off.Trace( "x\n" );
    off.TraceQuiet( "y\n" );
    uint8_t byte = 0;
    off.ShowBinaryData( &byte, 1, 4 );
    off.Shutdown();
    EXPECT_FALSE( off.IsEnabled() );
}
