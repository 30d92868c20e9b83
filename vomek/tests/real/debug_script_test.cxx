// DEBUG driven by a script on standard input with DOS line ends: it assembles a small .COM,
// writes it, and then traces and runs it.

#include "dos_root.hxx"

namespace
{
// mov ah,9 / mov dx,109 / int 21 / int 20 / db "Hello$"
const std::string HelloBytes( "\xb4\x09\xba\x09\x01\xcd\x21\xcd\x20Hello$", 15 );

void MakeHello( RealDosRoot & root )
{
    root.Install( "msdos-2.0", "DEBUG.COM", "Debug.com" );
    ProgramResult r = root.Run( {}, { "Debug.com" },
                                Dos( "n Hi.com\na\nmov ah,9\nmov dx,109\nint 21\nint 20\ndb \"Hello$\"\n\nrcx\nf\nw\nq\n" ) );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( 0, r.exitCode ) << r.out;
    // One Enter per line: the assembler takes every line, and only the empty one ends it.
    EXPECT_EQ( std::string::npos, r.out.find( "Error" ) ) << r.out;
    EXPECT_NE( std::string::npos, r.out.find( "Writing 000F bytes" ) ) << r.out;
}
} // namespace

TEST( RealDebugScript, AssemblesAndWritesTheExactBytes )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    RealDosRoot root;
    MakeHello( root );
    EXPECT_EQ( HelloBytes, root.Read( "HI.COM" ) );

    ProgramResult r = root.Run( {}, { "Hi.com" } );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( 0, r.exitCode );
    EXPECT_EQ( "Hello", r.out );
}

TEST( RealDebugScript, TracesAndRunsTheWrittenProgram )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    RealDosRoot root;
    MakeHello( root );
    ProgramResult r = root.Run( {}, { "Debug.com", "Hi.com" }, Dos( "t\nt\ng\nq\n" ) );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( 0, r.exitCode ) << r.out;
    for ( const char * expected : { "CX=000F  DX=0000", "IP=0102", "MOV\tDX,0109", "CX=000F  DX=0109", "IP=0105", "INT\t21",
                                    "-g\r\nHello\r\nProgram terminated normally\r\n-q" } )
        EXPECT_NE( std::string::npos, r.out.find( expected ) ) << expected << " in\n" << r.out;
}
