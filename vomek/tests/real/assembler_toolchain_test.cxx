// MASM, LINK and EXE2BIN of both tool sets turn our own sources into a .COM and an .EXE that
// then run under vomek.

#include "dos_root.hxx"

namespace
{

struct ToolSet
{
    const char * name;
    const char * set;
    int severeErrorExitCode; // MASM 1.10 predates exit codes; 5.10 returns 7
};

void PrintTo( const ToolSet & toolSet, std::ostream * out ) { *out << toolSet.set; }

const ToolSet toolSets[] = { { "Masm110Link200", "msdos-2.0", 0 }, { "Masm510Link365", "msdos-4.0-tools", 7 } };

const char comSource[] = "code    segment\n"
                         "        assume  cs:code, ds:code\n"
                         "        org     100h\n"
                         "start:  mov     dx, offset msg\n"
                         "        mov     ah, 9\n"
                         "        int     21h\n"
                         "        mov     ax, 4c00h\n"
                         "        int     21h\n"
                         "msg     db      'Hello from COM', 13, 10, '$'\n"
                         "code    ends\n"
                         "        end     start\n";

// What comSource assembles to at 100h: mov dx,010Ch; mov ah,9; int 21h; mov ax,4C00h;
// int 21h; then the message.
const std::string comBytes = std::string( "\xBA\x0C\x01\xB4\x09\xCD\x21\xB8\x00\x4C\xCD\x21", 12 ) + "Hello from COM\r\n$";

const char exeSource[] = "sseg    segment stack\n"
                         "        dw      64 dup (?)\n"
                         "sseg    ends\n"
                         "dseg    segment\n"
                         "msg     db      'Hello from EXE', 13, 10, '$'\n"
                         "dseg    ends\n"
                         "cseg    segment\n"
                         "        assume  cs:cseg, ds:dseg, ss:sseg\n"
                         "start:  mov     ax, dseg\n"
                         "        mov     ds, ax\n"
                         "        mov     dx, offset msg\n"
                         "        mov     ah, 9\n"
                         "        int     21h\n"
                         "        mov     ax, 4c07h\n"
                         "        int     21h\n"
                         "cseg    ends\n"
                         "        end     start\n";

class AssemblerToolchain : public ::testing::TestWithParam<ToolSet>
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DOS_PROGRAMS();
        root.Install( GetParam().set, "MASM.EXE", "masm.exe" );
        root.Install( GetParam().set, "LINK.EXE", "Link.Exe" );
        root.Install( GetParam().set, "EXE2BIN.EXE", "exe2bin.exe" );
    }

    void Assemble( const std::string & name )
    {
        ProgramResult r = root.Run( {}, { "masm", name + ";" } );
        ASSERT_EQ( 0, r.exitCode ) << r.out << r.err;
        ASSERT_TRUE( root.Exists( name + ".obj" ) ) << r.out;
    }

    RealDosRoot root;
};

TEST_P( AssemblerToolchain, ComProgramFromExe2binHoldsExactlyTheAssembledBytesAndRuns )
{
    root.Write( "Hello.Asm", Dos( comSource ) );
    ASSERT_NO_FATAL_FAILURE( Assemble( "hello" ) );

    // Without a stack segment LINK warns, and still writes the program.
    ProgramResult link = root.Run( {}, { "link", "hello;" } );
    EXPECT_EQ( 0, link.exitCode ) << link.out;
    ASSERT_TRUE( root.Exists( "hello.exe" ) ) << link.out;

    ProgramResult convert = root.Run( {}, { "exe2bin", "hello.exe", "hello.com" } );
    EXPECT_EQ( 0, convert.exitCode ) << convert.out;
    EXPECT_EQ( comBytes, root.Read( "hello.com" ) );

    ProgramResult run = root.Run( {}, { "hello.com" } );
    EXPECT_EQ( 0, run.exitCode );
    EXPECT_EQ( "Hello from COM\r\n", run.out );
}

TEST_P( AssemblerToolchain, ExeProgramLinkedThroughPromptsRunsWithItsReturnCode )
{
    root.Write( "Greet.Asm", Dos( exeSource ) );
    ASSERT_NO_FATAL_FAILURE( Assemble( "greet" ) );

    // Object modules, run file, list file, libraries: each prompt answered on a line.
    ProgramResult link = root.Run( {}, { "link" }, "greet\n\nnul\n\n" );
    EXPECT_EQ( 0, link.exitCode ) << link.out;
    ASSERT_TRUE( root.Exists( "greet.exe" ) ) << link.out;
    const std::string exe = root.Read( "greet.exe" );
    ASSERT_GE( exe.size(), 0x1Cu );
    EXPECT_EQ( "MZ", exe.substr( 0, 2 ) );
    EXPECT_EQ( 1, exe[ 6 ] ) << "one relocation: the segment of the data";
    EXPECT_FALSE( root.Exists( "greet.map" ) );

    ProgramResult run = root.Run( {}, { "greet" } );
    EXPECT_EQ( 7, run.exitCode );
    EXPECT_EQ( "Hello from EXE\r\n", run.out );
}

std::string ToolSetName( const ::testing::TestParamInfo<ToolSet> & toolSet ) { return toolSet.param.name; }

TEST_P( AssemblerToolchain, AnUndefinedSymbolIsASevereError )
{
    root.Write( "Bad.Asm", Dos( "code    segment\n        mov     ax, nosuch\ncode    ends\n        end\n" ) );
    ProgramResult r = root.Run( {}, { "masm", "bad;" } );
    EXPECT_EQ( GetParam().severeErrorExitCode, r.exitCode );
    EXPECT_NE( std::string::npos, ( r.out + r.err ).find( "Symbol not defined" ) ) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P( BothToolSets, AssemblerToolchain, ::testing::ValuesIn( toolSets ), ToolSetName );

}
