// Real programs that execute the debugging interrupts and count on DOS's default handlers.

#include "dos_root.hxx"

// COMPRESS of the MS-DOS 4.0 tools starts with an INT 3 and then packs SEL-PAN.DAT into
// SELECT.DAT: runs of a byte as FFh, count, byte; CR, Ctrl-Z and FFh escaped as FFh 01h,
// FFh 02h and FFh FFh.
TEST( RealDebugInterrupts, CompressGoesOnAfterItsInt3 )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    RealDosRoot root;
    root.Install( "msdos-4.0-tools", "COMPRESS.COM", "Compress.com" );
    root.Write( "SEL-PAN.DAT", "ABBBBC\r\n" );
    ProgramResult r = root.Run( {}, { "Compress.com" } );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( 0, r.exitCode ) << r.out;
    ASSERT_TRUE( root.Exists( "SELECT.DAT" ) ) << r.out;
    EXPECT_EQ( std::string( "A\xff\x04"
                            "BC\xff\x01\n" ),
               root.Read( "SELECT.DAT" ) );
}
