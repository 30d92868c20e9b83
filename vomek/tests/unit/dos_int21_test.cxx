// The int 21h handlers on the CPU registers and emulated memory directly, in a temporary root.

#include "dos_root_test.hxx"
#include "host_name_case.hxx"

#include "cpu/i8086.hxx"
#include "cpu/memory_map.hxx"
#include "dos/directory_search.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21.hxx"
#include "dos/paths.hxx"
#include "dos/psp_fields.hxx"
#include "host/local_time.hxx"
#include "host/mox_con.hxx"
#include "host/mox_os.hxx"
#include "state/process_state.hxx"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr uint16_t TestPsp = 0x2000;
constexpr uint16_t DataSegment = 0x3000;

class Int21 : public DosRootTest
{
protected:
    void SetUp() override
    {
        SetUpRoot( "dos-int21" );
        fs::create_directories( root / "Sub" );
        g_currentPSP = TestPsp;
        g_mainPSP = TestPsp;
        i8086::setmword( TestPsp, 0, PspInt20Instruction );
        OpenStandardDevices( TestPsp );
        g_diskTransferSegment = TestPsp;
        g_diskTransferOffset = 0x80;
        cpu.set_ds( DataSegment );
        cpu.set_es( DataSegment );
        cpu.set_carry( false );
    }
    // Puts a string at DataSegment:offset and points DS:DX at it.
    void SetString( const char * text, uint16_t offset = 0 )
    {
        strcpy( (char *) i8086::flat_address( DataSegment, offset ), text );
        cpu.set_dx( offset );
    }
    uint16_t Call( uint8_t ah, uint8_t al = 0 )
    {
        cpu.set_ax( (uint16_t) ( ah << 8 | al ) );
        handle_int_21( ah );
        return cpu.get_ax();
    }
    uint16_t Open( const char * name, uint8_t mode )
    {
        SetString( name );
        return Call( 0x3d, mode );
    }
    uint16_t Create( const char * name )
    {
        SetString( name );
        cpu.set_cx( 0 );
        return Call( 0x3c );
    }
    void Close( uint16_t handle )
    {
        cpu.set_bx( handle );
        Call( 0x3e );
    }
    std::string Slurp( const std::string & name )
    {
        std::ifstream in( root / name, std::ios::binary );
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};
} // namespace

TEST_F( Int21, DOSToHostPathMapsEveryDriveToTheRoot )
{
    std::string r = root.generic_string();
    struct Case
    {
        const char * dos;
        std::string host;
    } cases[] = {
        { "C:\\DOS\\X.COM", r + "/DOS/X.COM" }, { "D:\\DOS\\X.COM", r + "/DOS/X.COM" },
        { "\\DOS\\X.COM", r + "/DOS/X.COM" },   { "A:/DIR//FILE", r + "/DIR/FILE" },
        { "C:FILE.TXT", r + "/FILE.TXT" },      { "sub\\FILE", r + "/Sub/FILE" },
        { "..\\..\\etc", r + "/etc" },          { "", "" },
    };
    for ( const Case & c : cases )
        EXPECT_EQ( c.host, DOSToHostPath( c.dos ) ) << c.dos;
}

TEST_F( Int21, HandlesAreNumberedFromFiveAndReused )
{
    EXPECT_EQ( 5, Create( "A.TXT" ) );
    EXPECT_EQ( 6, Create( "B.TXT" ) );
    Close( 5 );
    EXPECT_EQ( 5, Open( "A.TXT", 0 ) );
    Close( 4 ); // the printer: its number is the lowest free one now
    EXPECT_FALSE( cpu.get_carry() );
    EXPECT_EQ( 4, Open( "b.txt", 2 ) );
    // The table bytes name open file entries: the printer's entry 4 was freed and reused.
    EXPECT_EQ( 4, i8086::mbyte( TestPsp, PspOffset::FileHandles + 4 ) );
    EXPECT_EQ( 6, i8086::mbyte( TestPsp, PspOffset::FileHandles + 6 ) );
    EXPECT_EQ( 0xff, i8086::mbyte( TestPsp, PspOffset::FileHandles + 7 ) );
}

TEST_F( Int21, TwentyHandlesFillThePspTableAndThenMoreNeedFunction67 )
{
    for ( int i = 0; i < 15; i++ )
    {
        char name[ 8 ];
        snprintf( name, sizeof name, "F%d", i );
        Create( name );
    }
    EXPECT_EQ( 19, cpu.get_ax() );
    Create( "F15" );
    EXPECT_TRUE( cpu.get_carry() );
    EXPECT_EQ( 4, cpu.get_ax() ) << "too many open files";
    cpu.set_bx( 30 );
    Call( 0x67 );
    ASSERT_FALSE( cpu.get_carry() );
    EXPECT_EQ( 30, i8086::mword( TestPsp, PspOffset::HandleArraySize ) );
    EXPECT_NE( TestPsp, i8086::mword( TestPsp, PspOffset::HandleArrayPointer + 2 ) ) << "a block of its own";
    EXPECT_EQ( 20, Create( "F15" ) );
    cpu.set_bx( 19 );
    cpu.set_cx( 5 );
    SetString( "12345" );
    EXPECT_EQ( 5, Call( 0x40 ) ) << "handles opened before the move keep their numbers";
    cpu.set_bx( 20 );
    Call( 0x67 );
    EXPECT_TRUE( cpu.get_carry() ) << "handle 20 is still open";
}

TEST_F( Int21, ReadsAndWritesReportExactCounts )
{
    uint16_t h = Create( "data.bin" );
    SetString( "abcdefghij" );
    cpu.set_bx( h );
    cpu.set_cx( 10 );
    EXPECT_EQ( 10, Call( 0x40 ) );
    cpu.set_cx( 0 );
    EXPECT_EQ( 0, Call( 0x40 ) );
    cpu.set_cx( 0 );
    cpu.set_dx( 4 );
    EXPECT_EQ( 4, Call( 0x42, 0 ) ); // seek to 4
    cpu.set_dx( 0x100 );
    cpu.set_cx( 100 );
    EXPECT_EQ( 6, Call( 0x3f ) ); // a read across the end stops there
    EXPECT_EQ( 0, memcmp( i8086::flat_address( DataSegment, 0x100 ), "efghij", 6 ) );
    EXPECT_EQ( 0, Call( 0x3f ) );
    EXPECT_FALSE( cpu.get_carry() );
    Close( h );
    EXPECT_EQ( "abcdefghij", Slurp( "data.bin" ) );
}

TEST_F( Int21, TransfersNeverLeaveTheEmulatedMemory )
{
    std::ofstream( root / "big.bin", std::ios::binary ) << std::string( 0x8000, 'x' );
    uint16_t h = Open( "BIG.BIN", 0 );
    cpu.set_ds( 0xffff );
    cpu.set_dx( 0xfff0 );
    cpu.set_bx( h );
    cpu.set_cx( 0x8000 );
    uint16_t got = Call( 0x3f );
    EXPECT_EQ( MemorySize - i8086::flat_linear( 0xffff, 0xfff0 ), got );
    cpu.set_cx( 0xffff );
    Call( 0x40 ); // a read-only stream: nothing written, no crash
    EXPECT_FALSE( cpu.get_carry() );
    Call( 0x38, 0 ); // country information at the very end
    cpu.set_si( 0xfffe );
    Call( 0x47 );                   // current directory at the very end
    g_diskTransferSegment = 0xffff; // a find record at the very end
    g_diskTransferOffset = 0xfff8;
    SetString( "*.*" );
    cpu.set_ds( DataSegment );
    cpu.set_cx( 0x16 );
    Call( 0x4e );
    EXPECT_FALSE( cpu.get_carry() );
}

TEST_F( Int21, ConsoleNamesAndClosedStandardHandles )
{
    EXPECT_EQ( 5, Open( "con", 0 ) );
    EXPECT_EQ( 6, Open( "\\DEV\\CON", 1 ) );
    EXPECT_EQ( StandardDevice::Console, EntryOfHandle( 6 )->device );
    Close( 1 );
    SetString( "xyz" );
    cpu.set_bx( 1 );
    cpu.set_cx( 3 );
    Call( 0x40 );
    EXPECT_TRUE( cpu.get_carry() ) << "a closed handle is an invalid one";
    EXPECT_EQ( 6, cpu.get_ax() );
    cpu.set_bx( 7 );
    Call( 0x3e );
    EXPECT_TRUE( cpu.get_carry() );
    EXPECT_EQ( 6, cpu.get_ax() );
}

TEST_F( Int21, DuplicatesShareTheFilePosition )
{
    uint16_t h = Create( "dup.txt" );
    cpu.set_bx( h );
    uint16_t d = Call( 0x45 );
    EXPECT_EQ( h + 1, d );
    SetString( "12345" );
    cpu.set_bx( d );
    cpu.set_cx( 5 );
    Call( 0x40 );
    cpu.set_bx( h );
    cpu.set_cx( 0 );
    cpu.set_dx( 0 );
    EXPECT_EQ( 5, Call( 0x42, 1 ) ); // the original handle moved along
    cpu.set_bx( h );
    cpu.set_cx( 1 ); // force-duplicate onto standard output
    Call( 0x46 );
    EXPECT_FALSE( cpu.get_carry() );
    SetString( "6" );
    cpu.set_bx( 1 );
    cpu.set_cx( 1 );
    Call( 0x40 );
    Close( 1 );
    Close( d );
    Close( h );
    EXPECT_EQ( "123456", Slurp( "dup.txt" ) );
}

TEST_F( Int21, CreateNewTemporaryDeleteAndAttributes )
{
    Close( Create( "exists.txt" ) );
    SetString( "EXISTS.TXT" );
    Call( 0x5b );
    EXPECT_TRUE( cpu.get_carry() );
    EXPECT_EQ( 80, cpu.get_ax() );
    Close( Create( "KOVA0000.TMP" ) );
    SetString( "C:\\" );
    uint16_t h = Call( 0x5a );
    EXPECT_FALSE( cpu.get_carry() );
    EXPECT_STREQ( "C:\\KOVA0001.TMP", (const char *) i8086::flat_address( DataSegment, 0 ) );
    EXPECT_TRUE( fs::exists( root / "KOVA0001.TMP" ) );
    Close( h );
    SetString( "*.TXT" );
    Call( 0x41 ); // wildcards are not expanded
    EXPECT_TRUE( cpu.get_carry() );
    SetString( "Sub" );
    cpu.set_cx( 0 );
    Call( 0x43, 0 );
    EXPECT_EQ( 0x10, cpu.get_cx() );
    SetString( "CON" );
    Call( 0x43, 0 );
    EXPECT_EQ( 0, cpu.get_cx() );
    EXPECT_FALSE( cpu.get_carry() );
    SetString( "nosuch\\x.txt" );
    Call( 0x3c );
    EXPECT_TRUE( cpu.get_carry() );
    EXPECT_EQ( 2, cpu.get_ax() );
    EXPECT_FALSE( fs::exists( root / "nosuch" ) );
}

TEST_F( Int21, DirectoriesAndTheCurrentDirectory )
{
    cpu.set_si( 0x200 );
    Call( 0x47 );
    EXPECT_FALSE( cpu.get_carry() );
    EXPECT_STREQ( "", (const char *) i8086::flat_address( DataSegment, 0x200 ) );
    SetString( "NEWDIR" );
    Call( 0x39 );
    EXPECT_FALSE( cpu.get_carry() );
    Call( 0x3b );
    EXPECT_FALSE( cpu.get_carry() );
    cpu.set_si( 0x200 );
    Call( 0x47 );
    EXPECT_STREQ( "NEWDIR", (const char *) i8086::flat_address( DataSegment, 0x200 ) );
    SetString( "..\\..\\..\\nosuch" );
    Call( 0x3b );
    EXPECT_TRUE( cpu.get_carry() );
    EXPECT_EQ( 3, cpu.get_ax() );
    SetString( "\\" );
    Call( 0x3b );
    SetString( "newdir" );
    Call( 0x3a );
    EXPECT_FALSE( cpu.get_carry() );
    EXPECT_FALSE( fs::exists( root / "NEWDIR" ) );
}

// The root as the command line may name it: with a drive letter in lower case, where the host
// has drive letters. The current directory stays from one call to the next.
TEST_F( Int21, TheRootKeepsItsCurrentDirectoryWhateverCaseItsDriveLetterIsGivenIn )
{
    std::string given = root.generic_string();
    if ( given.size() > 1 && ':' == given[ 1 ] )
        given[ 0 ] = (char) tolower( (unsigned char) given[ 0 ] );
    snprintf( g_acRoot, sizeof g_acRoot, "%s/", HostFullPath( given ).c_str() );
    SetString( "sub" );
    Call( 0x3b );
    EXPECT_FALSE( cpu.get_carry() );
    cpu.set_si( 0x200 );
    Call( 0x47 );
    EXPECT_STREQ( "SUB", (const char *) i8086::flat_address( DataSegment, 0x200 ) );
}

TEST_F( Int21, FindFirstHonoursAttributesAndEndsWithNoMoreFiles )
{
    Close( Create( "plain.txt" ) );
    uint8_t * dta = i8086::flat_address( TestPsp, 0x80 );
    SetString( "*.*" );
    cpu.set_cx( 0 );
    Call( 0x4e );
    EXPECT_FALSE( cpu.get_carry() );
    EXPECT_STREQ( "PLAIN.TXT", (const char *) dta + 30 );
    EXPECT_EQ( 0x20, dta[ 21 ] );
    Call( 0x4f );
    EXPECT_TRUE( cpu.get_carry() );
    EXPECT_EQ( 18, cpu.get_ax() );
    Call( 0x4f );
    EXPECT_EQ( 18, cpu.get_ax() );
    SetString( "SUB\\*.*" );
    cpu.set_cx( 0x10 );
    Call( 0x4e );
    EXPECT_STREQ( ".", (const char *) dta + 30 );
    EXPECT_EQ( 0x10, dta[ 21 ] );
}

TEST_F( Int21, CharacterOutputStopsAtTheDollar )
{
    struct Case
    {
        std::string text;
        const char * shown;
    } cases[] = {
        { "hello$", "hello" },
        { std::string( "he\0llo$", 7 ), "" },
        { "$", "" },
    };
    for ( const Case & c : cases )
    {
        memcpy( i8086::flat_address( DataSegment, 0 ), c.text.data(), c.text.size() );
        cpu.set_dx( 0 );
        testing::internal::CaptureStdout();
        Call( 0x09 );
        EXPECT_EQ( c.shown, testing::internal::GetCapturedStdout() ) << c.text;
    }
}

TEST_F( Int21, DirectConsoleInputReturnsExtendedKeysInTwoCalls )
{
    i8086::setmword( BiosDataSegment, 0x1a, 0x1e );
    i8086::setmword( BiosDataSegment, 0x1c, 0x22 );
    i8086::setmword( BiosDataSegment, 0x1e, 0x4800 ); // up arrow: ASCII 0, scan code 48h
    i8086::setmword( BiosDataSegment, 0x20, 0x1e61 ); // 'a'
    cpu.set_dx( 0xff );
    struct Step
    {
        uint8_t al;
        uint16_t head;
    } steps[] = { { 0, 0x1e }, { 0x48, 0x20 }, { 'a', 0x22 } };
    for ( const Step & s : steps )
    {
        cpu.set_dx( 0xff );
        EXPECT_EQ( s.al, Call( 0x06 ) & 0xff );
        EXPECT_FALSE( cpu.get_zero() );
        EXPECT_EQ( s.head, i8086::mword( BiosDataSegment, 0x1a ) );
    }
    cpu.set_dx( 0xff );
    Call( 0x06 );
    EXPECT_TRUE( cpu.get_zero() );
}

TEST_F( Int21, SystemFunctions )
{
    EXPECT_EQ( 0x1e03, Call( 0x30 ) ); // 3.30
    EXPECT_EQ( 2, Call( 0x19 ) & 0xff );
    cpu.set_bx( 1 );
    Call( 0x44, 0 );
    EXPECT_EQ( g_use80xRowsMode ? 0x82 : 2, cpu.get_dx() );
    cpu.set_dx( 0x40 );
    Call( 0x38, 0 );
    EXPECT_FALSE( cpu.get_carry() );
    EXPECT_EQ( '$', i8086::mbyte( DataSegment, 0x42 ) );
    Call( 0x38, 1 );
    EXPECT_TRUE( cpu.get_carry() );
    EXPECT_EQ( 12, cpu.get_ax() );
    cpu.set_bx( 0x5000 ); // not a PSP
    Call( 0x50 );
    EXPECT_EQ( TestPsp, g_currentPSP );
    cpu.set_ds( 0x1234 );
    cpu.set_dx( 0x5678 );
    Call( 0x25, 0x60 );
    EXPECT_EQ( 0x5678, i8086::mword( 0, 0x180 ) );
    EXPECT_EQ( 0x1234, i8086::mword( 0, 0x182 ) );
    Call( 0x35, 0x60 );
    EXPECT_EQ( 0x1234, cpu.get_es() );
    EXPECT_EQ( 0x5678, cpu.get_bx() );
}

TEST_F( Int21, UnhandledFunctionsChangeNothing )
{
    for ( uint8_t ah : { 0x2b, 0x03, 0x18, 0x23, 0x69 } )
    {
        cpu.set_bx( 0x1111 );
        cpu.set_cx( 0x2222 );
        cpu.set_dx( 0x3333 );
        cpu.set_carry( true );
        EXPECT_EQ( ( ah << 8 ) | 0x44, Call( ah, 0x44 ) );
        EXPECT_TRUE( cpu.get_carry() );
        EXPECT_EQ( 0x1111, cpu.get_bx() );
        EXPECT_EQ( 0x2222, cpu.get_cx() );
        EXPECT_EQ( 0x3333, cpu.get_dx() );
    }
}

TEST( DosDayOfWeek, SundayIsZeroAndSaturdaySix )
{
    EXPECT_EQ( 0, DayOfWeek( 2024, 3, 10 ) );
    EXPECT_EQ( 6, DayOfWeek( 2024, 3, 9 ) );
    EXPECT_EQ( 1, DayOfWeek( 2026, 12, 21 ) );
}

TEST( DosFcbNames, NameAndExtensionFromTheFcbFields )
{
    struct Case
    {
        const char * fields;
        bool ok;
        const char * name;
    } cases[] = {
        { "FOO     TXT", true, "FOO.TXT" }, { "MAKEFILE   ", true, "MAKEFILE" }, { "A B     C D", true, "A.C" },
        { "        TXT", false, ".TXT" },   { "           ", false, "" },
    };
    for ( const Case & c : cases )
    {
        std::string name;
        EXPECT_EQ( c.ok, GetDOSFilenameFromFCB( (const uint8_t *) c.fields, name ) ) << c.fields;
        EXPECT_EQ( c.name, name ) << c.fields;
    }
    char field[] = "AB*CDEFG";
    star_to_question( field, 8 );
    EXPECT_STREQ( "AB??????", field );
}

TEST_F( Int21, RenameNeverReplacesButMayChangeTheCase )
{
    Close( Create( "first.txt" ) );
    Close( Create( "second.txt" ) );
    SetString( "FIRST.TXT" );
    strcpy( (char *) i8086::flat_address( DataSegment, 0x100 ), "SECOND.TXT" );
    cpu.set_di( 0x100 );
    Call( 0x56 );
    EXPECT_TRUE( cpu.get_carry() );
    EXPECT_TRUE( fs::exists( root / "second.txt" ) );
    strcpy( (char *) i8086::flat_address( DataSegment, 0x100 ), "First.Txt" );
    Call( 0x56 );
    EXPECT_FALSE( cpu.get_carry() );
    if ( HostRenamesCaseOnly( root ) )
    {
        EXPECT_EQ( std::vector<std::string>( { "First.Txt", "Sub", "second.txt" } ), ListedNames( root ) );
    }
    strcpy( (char *) i8086::flat_address( DataSegment, 0x100 ), "SUB\\MOVED.TXT" );
    Call( 0x56 );
    EXPECT_FALSE( cpu.get_carry() );
    EXPECT_TRUE( fs::exists( root / "Sub" / "MOVED.TXT" ) );
}

TEST_F( Int21, HandleWritesInTheMirroredScreenFollowDosLineRules )
{
    g_use80xRowsMode = true;
    i8086::setmbyte( BiosDataSegment, BiosOffsetScreenRowsMinusOne, 24 );
    i8086::setmword( BiosDataSegment, 0x50, 0x024e ); // row 2, column 78
    SetString( "AB\r\nC\x01" );
    cpu.set_bx( 1 );
    cpu.set_cx( 6 );
    EXPECT_EQ( 6, Call( 0x40 ) );
    g_use80xRowsMode = false;
    const uint8_t * row2 = i8086::flat_address( ScreenBufferSegment, 2 * 160 );
    const uint8_t * row3 = i8086::flat_address( ScreenBufferSegment, 3 * 160 );
    EXPECT_EQ( 'A', row2[ 78 * 2 ] );
    EXPECT_EQ( 0x07, row2[ 78 * 2 + 1 ] );
    EXPECT_EQ( 'B', row2[ 79 * 2 ] ); // the column wraps to 0 on the same row
    EXPECT_EQ( 'C', row3[ 0 ] );      // CR: next row; LF: column 0
    EXPECT_EQ( ' ', row3[ 2 ] );      // control characters show as spaces
    EXPECT_EQ( 0x0302, i8086::mword( BiosDataSegment, 0x50 ) );
}

TEST_F( Int21, SearchesInDifferentDtasGoOnIndependently )
{
    Close( Create( "one.txt" ) );
    Close( Create( "two.txt" ) );
    Close( Create( "Sub\\inner.txt" ) );
    const uint8_t * outer = i8086::flat_address( DataSegment, 0x400 );
    const uint8_t * inner = i8086::flat_address( DataSegment, 0x500 );
    auto setDta = []( uint16_t offset ) {
        cpu.set_ds( DataSegment );
        cpu.set_dx( offset );
        handle_int_21( 0x1a );
    };
    setDta( 0x400 );
    SetString( "*.TXT" );
    cpu.set_cx( 0 );
    Call( 0x4e );
    EXPECT_STREQ( "ONE.TXT", (const char *) outer + 30 );
    setDta( 0x500 ); // a search one level down, in its own DTA
    SetString( "SUB\\*.TXT" );
    Call( 0x4e );
    EXPECT_STREQ( "INNER.TXT", (const char *) inner + 30 );
    Call( 0x4f );
    EXPECT_EQ( 18, cpu.get_ax() );
    setDta( 0x400 ); // the outer search goes on where it was
    Call( 0x4f );
    EXPECT_FALSE( cpu.get_carry() );
    EXPECT_STREQ( "TWO.TXT", (const char *) outer + 30 );
}

TEST_F( Int21, StandardOutputCanBeSavedRedirectedAndRestored )
{
    cpu.set_bx( 1 );
    uint16_t saved = Call( 0x45 ); // no built-in number free: a new handle for the console
    EXPECT_FALSE( cpu.get_carry() );
    EXPECT_EQ( 5, saved );
    uint16_t file = Create( "out.txt" );
    cpu.set_bx( file );
    cpu.set_cx( 1 );
    Call( 0x46 );
    SetString( "to file" );
    cpu.set_bx( 1 );
    cpu.set_cx( 7 );
    Call( 0x40 );
    cpu.set_bx( saved ); // back to the console
    cpu.set_cx( 1 );
    Call( 0x46 );
    Close( saved );
    Close( file );
    SetString( "x" );
    cpu.set_bx( 1 );
    cpu.set_cx( 1 );
    testing::internal::CaptureStdout();
    EXPECT_EQ( 1, Call( 0x40 ) );
    EXPECT_EQ( "x", testing::internal::GetCapturedStdout() );
    EXPECT_EQ( "to file", Slurp( "out.txt" ) );
    cpu.set_bx( saved );
    Call( 0x40 );
    EXPECT_TRUE( cpu.get_carry() ); // the saved handle is closed now
    EXPECT_EQ( 6, cpu.get_ax() );
}

TEST_F( Int21, DataWrittenIsSeenByOtherOpensAndBySearches )
{
    uint16_t writer = Create( "shared.dat" );
    SetString( "abc" );
    cpu.set_bx( writer );
    cpu.set_cx( 3 );
    Call( 0x40 );
    SetString( "*.DAT" );
    cpu.set_cx( 0 );
    Call( 0x4e );
    EXPECT_EQ( 3u, load16( i8086::flat_address( TestPsp, 0x80 + 26 ) ) );
    uint16_t reader = Open( "SHARED.DAT", 0 );
    cpu.set_bx( reader );
    cpu.set_cx( 10 );
    cpu.set_dx( 0x100 );
    EXPECT_EQ( 3, Call( 0x3f ) );
}
