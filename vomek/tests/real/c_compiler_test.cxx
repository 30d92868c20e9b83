// The C compiler 5.10 driver CL finds its passes and LINK along PATH, its headers through
// INCLUDE, its libraries through LIB and a work folder through TMP, all given with -e; the
// program it builds then runs under vomek.

#include "dos_root.hxx"

#include <cctype>
#include <filesystem>

namespace
{

const char calcSource[] = "#include <stdio.h>\n"
                          "\n"
                          "int main( int argc, char * argv[] )\n"
                          "{\n"
                          "    long big = 1234567L;\n"
                          "    long minus = -7L;\n"
                          "    int n = 42;\n"
                          "    double x = 2.5;\n"
                          "    FILE * f;\n"
                          "    char line[ 80 ];\n"
                          "    int i;\n"
                          "\n"
                          "    printf( \"int %d, long %ld / 1000 = %ld rest %ld\\n\", n, big, big / 1000L, big % 1000L );\n"
                          "    printf( \"long %ld / 2 = %ld rest %ld\\n\", minus, minus / 2L, minus % 2L );\n"
                          "    printf( \"float %.3f and %.4f\\n\", x * x * 1.5, 1.0 / ( x * 3.2 ) );\n"
                          "    for ( i = 1; i < argc; i++ )\n"
                          "        printf( \"arg %d: %s\\n\", i, argv[ i ] );\n"
                          "    f = fopen( \"notes.txt\", \"w\" );\n"
                          "    if ( !f )\n"
                          "        return 2;\n"
                          "    fprintf( f, \"line one\\nsum %d\\n\", n + 8 );\n"
                          "    fclose( f );\n"
                          "    f = fopen( \"notes.txt\", \"r\" );\n"
                          "    while ( fgets( line, sizeof line, f ) )\n"
                          "        printf( \"read: %s\", line );\n"
                          "    fclose( f );\n"
                          "    return 3;\n"
                          "}\n";

const char calcOutput[] = "int 42, long 1234567 / 1000 = 1234 rest 567\n"
                          "long -7 / 2 = -3 rest -1\n"
                          "float 9.375 and 0.1250\n"
                          "arg 1: One\n"
                          "arg 2: two.txt\n"
                          "read: line one\n"
                          "read: sum 50\n";

std::string LowerCase( std::string name )
{
    for ( char & c : name )
        c = static_cast<char>( std::tolower( static_cast<unsigned char>( c ) ) );
    return name;
}

const std::vector<std::string> compilerEnvironment = { "-e:PATH=C:\\BIN,INCLUDE=C:\\INCLUDE,LIB=C:\\LIB,TMP=C:\\TMP" };

// The compiler, its headers and libraries, and the program's source.
void InstallCompiler( RealDosRoot & root )
{
    for ( const char * pass : { "CL.EXE", "C1.EXE", "C1L.EXE", "C2.EXE", "C3.EXE", "LINK.EXE", "CL.ERR", "C1.ERR", "C23.ERR" } )
        root.Install( "msdos-4.0-tools", pass, "Bin/" + LowerCase( pass ) );
    root.InstallTree( "msdos-4.0-tools", "BLD/INC", "Include" );
    root.InstallTree( "msdos-4.0-tools", "BLD/LIB", "Lib" );
    root.MakeFolder( "Tmp" );
    root.Write( "Calc.C", Dos( calcSource ) );
}

TEST( RealCCompiler, BuildsAProgramThatComputesPrintsAndKeepsAFile )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    RealDosRoot root;
    InstallCompiler( root );

    ProgramResult cl = root.Run( compilerEnvironment, { "Bin/cl", "calc.c" } );
    EXPECT_EQ( 0, cl.exitCode ) << cl.out << cl.err;
    EXPECT_TRUE( root.Exists( "calc.obj" ) ) << cl.out;
    ASSERT_TRUE( root.Exists( "calc.exe" ) ) << cl.out;
    EXPECT_TRUE( std::filesystem::is_empty( root.Host( "Tmp" ) ) ) << "CL removes its work files";

    ProgramResult run = root.Run( {}, { "calc", "One", "two.txt" } );
    EXPECT_EQ( 3, run.exitCode );
    EXPECT_EQ( Dos( calcOutput ), run.out );
    EXPECT_EQ( Dos( "line one\nsum 50\n" ), root.Read( "notes.txt" ) );
}

// The whole build again on an 80286, with CL's /G2 making the program's own code 286 code.
TEST( RealCCompiler, BuildsAndRunsA286ProgramOnAn80286 )
{
    SKIP_WITHOUT_DOS_PROGRAMS();
    RealDosRoot root;
    InstallCompiler( root );
    std::vector<std::string> options = compilerEnvironment;
    options.push_back( "--cpu=80286" );

    ProgramResult cl = root.Run( options, { "Bin/cl", "/G2", "calc.c" } );
    EXPECT_EQ( 0, cl.exitCode ) << cl.out << cl.err;
    ASSERT_TRUE( root.Exists( "calc.exe" ) ) << cl.out;

    ProgramResult run = root.Run( { "--cpu=80286" }, { "calc", "One", "two.txt" } );
    EXPECT_EQ( 3, run.exitCode );
    EXPECT_EQ( Dos( calcOutput ), run.out );
}

}
