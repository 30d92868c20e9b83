// LIB 3.10, a bound program that reads its own file through the program path after the
// environment, builds a library from two modules MASM 5.10 assembled and lists it.

#include "dos_root.hxx"

#include <sstream>

namespace
{

const char firstModule[] = "code    segment public 'CODE'\n"
                           "        assume  cs:code\n"
                           "        public  first, shared\n"
                           "first   proc    far\n"
                           "        ret\n"
                           "first   endp\n"
                           "shared  dw      1\n"
                           "code    ends\n"
                           "        end\n";

const char secondModule[] = "code    segment public 'CODE'\n"
                            "        assume  cs:code\n"
                            "        public  second\n"
                            "second  proc    far\n"
                            "        ret\n"
                            "second  endp\n"
                            "code    ends\n"
                            "        end\n";

// The listing's line that begins with `word`, or an empty string.
std::string LineStarting( const std::string & listing, const std::string & word )
{
    std::istringstream lines( listing );
    std::string line;
    while ( std::getline( lines, line ) )
        if ( 0 == line.rfind( word + " ", 0 ) )
            return line;
    return {};
}

TEST( RealLibraryManager, BuildsALibraryOfTwoModulesAndListsTheirPublicNames )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    RealDosRoot root;
    root.Install( "msdos-4.0-tools", "MASM.EXE", "Masm.exe" );
    root.Install( "msdos-4.0-tools", "LIB.EXE", "lib.exe" );
    root.Write( "One.Asm", Dos( firstModule ) );
    root.Write( "Two.Asm", Dos( secondModule ) );
    for ( const char * module : { "one", "two" } )
    {
        ProgramResult masm = root.Run( {}, { "masm", std::string( module ) + ";" } );
        ASSERT_EQ( 0, masm.exitCode ) << masm.out;
    }

    ProgramResult build = root.Run( {}, { "lib", "mine", "+one+two;" } );
    EXPECT_EQ( 0, build.exitCode ) << build.out << build.err;
    ASSERT_TRUE( root.Exists( "mine.lib" ) ) << build.out;

    ProgramResult list = root.Run( {}, { "lib", "mine,mine.lst;" } );
    EXPECT_EQ( 0, list.exitCode ) << list.out << list.err;
    ASSERT_TRUE( root.Exists( "mine.lst" ) ) << list.out;
    const std::string listing = root.Read( "mine.lst" );
    // One part names each public symbol with its module, one each module with its symbols.
    for ( const char * name : { "FIRST", "SHARED", "SECOND" } )
        EXPECT_NE( std::string::npos, listing.find( name ) ) << name << " in\n" << listing;
    for ( const char * module : { "one", "two" } )
        EXPECT_NE( std::string::npos, LineStarting( listing, module ).find( "Offset:" ) ) << module << " in\n" << listing;
    EXPECT_NE( std::string::npos, listing.find( "FIRST.............one" ) ) << listing;
    EXPECT_NE( std::string::npos, listing.find( "SECOND............two" ) ) << listing;
}

}
