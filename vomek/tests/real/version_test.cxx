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

// Told 2.00, the same utilities go on to their own work: PRINT asks for its device, SYS wants
// a drive to put the system on.
TEST( RealVersion, DosTwoUtilitiesRunWhenToldTwo )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    struct Case
    {
        const char * program;
        const char * says;
    } cases[] = {
        { "PRINT.COM", "Name of list device [PRN]: " },
        { "SYS.COM", "Invalid drive specification" },
    };
    for ( const Case & c : cases )
    {
        RealDosRoot root;
        root.Install( "msdos-2.0", c.program, c.program );
        ProgramResult r = root.Run( { "--dos-version=2.00" }, { c.program }, "\r" );
        EXPECT_FALSE( r.timedOut ) << c.program;
        EXPECT_EQ( std::string::npos, r.out.find( "Incorrect DOS version" ) ) << c.program << ": " << r.out;
        EXPECT_NE( std::string::npos, r.out.find( c.says ) ) << c.program << ": " << r.out;
    }
}
