// EDLIN editing files from a script: a Ctrl-C byte ends insert mode, as it does when typed,
// because EDLIN hooks int 23h and the console read raises it.

#include "dos_root.hxx"

TEST( RealEdlinScript, InsertsListsEditsDeletesAndSavesANewFile )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    RealDosRoot root;
    root.Install( "msdos-2.0", "EDLIN.COM", "Edlin.com" );
    ProgramResult r = root.Run( {}, { "Edlin.com", "New.txt" }, Dos( "i\nfirst\nsecond\nthird\n\x03l\n2d\n1\nFIRST\nl\ne\n" ) );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( 0, r.exitCode ) << r.out;
    EXPECT_NE( std::string::npos, r.out.find( "New file" ) ) << r.out;
    EXPECT_NE( std::string::npos, r.out.find( "     1: first\r\n     2: second\r\n     3: third\r\n" ) ) << r.out;
    EXPECT_EQ( Dos( "FIRST\nthird\n" ) + "\x1a", root.Read( "NEW.TXT" ) );
}

TEST( RealEdlinScript, EditingAnExistingFileKeepsTheOldOneAsBak )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    RealDosRoot root;
    root.Install( "msdos-2.0", "EDLIN.COM", "Edlin.com" );
    root.Write( "NOTES.TXT", Dos( "alpha\nbeta\n" ) );
    ProgramResult r = root.Run( {}, { "Edlin.com", "Notes.txt" },
                                Dos( "2i\nmiddle\n\x03"
                                     "e\n" ) );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( 0, r.exitCode ) << r.out;
    EXPECT_EQ( Dos( "alpha\nmiddle\nbeta\n" ) + "\x1a", root.Read( "NOTES.TXT" ) );
    EXPECT_EQ( Dos( "alpha\nbeta\n" ), root.Read( "NOTES.BAK" ) );
}

TEST( RealEdlinScript, AScriptWithoutEndStopsTheRunInsteadOfWaiting )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    RealDosRoot root;
    root.Install( "msdos-2.0", "EDLIN.COM", "Edlin.com" );
    ProgramResult r = root.Run( {}, { "Edlin.com", "New.txt" }, Dos( "i\nonly\n" ), "", 30 );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( 1, r.exitCode );
    EXPECT_EQ( 0u, r.err.find( "the redirected input ended while the program waited for a key\n" ) ) << r.err;
}
