// What real programs conclude from the DOS version they are told.

#include "dos_root.hxx"

TEST( RealVersion, DosTwoUtilitiesThatWantTwoRefuseThreeThirty )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    for ( const char * program : { "CHKDSK.COM", "PRINT.COM", "SYS.COM" } )
    {
        RealDosRoot root;
        root.Install( "msdos-2.0", program, program );
        ProgramResult r = root.Run( {}, { program } );
        EXPECT_FALSE( r.timedOut ) << program;
        EXPECT_NE( std::string::npos, r.out.find( "Incorrect DOS version" ) ) << program << ": " << r.out;
    }
}
