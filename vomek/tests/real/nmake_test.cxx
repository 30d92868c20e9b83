// NMAKE 1.00 in a subfolder: it takes an inference rule from the TOOLS.INI that INIT names,
// runs MASM and LINK found along PATH, and hands DEL to COMMAND.COM 2.0, which finds itself
// again through COMSPEC.

#include "dos_root.hxx"

namespace
{

const char source[] = "sseg    segment stack\n"
                      "        db      128 dup (?)\n"
                      "sseg    ends\n"
                      "cseg    segment\n"
                      "        assume  cs:cseg, ds:cseg, ss:sseg\n"
                      "start:  push    cs\n"
                      "        pop     ds\n"
                      "        mov     dx, offset made\n"
                      "        mov     ah, 9\n"
                      "        int     21h\n"
                      "        mov     ax, 4c00h\n"
                      "        int     21h\n"
                      "made    db      'Made by NMAKE', 13, 10, '$'\n"
                      "cseg    ends\n"
                      "        end     start\n";

const char makefile[] = "OBJECTS = made.obj\n"
                        "\n"
                        "made.exe: $(OBJECTS)\n"
                        "\tlink $(OBJECTS);\n"
                        "\tdel $(OBJECTS)\n";

const char toolsIni[] = "[nmake]\n"
                        ".SUFFIXES: .asm .obj\n"
                        ".asm.obj:\n"
                        "\tmasm /t $*;\n";

class RealNmake : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DOS_PROGRAMS();
        root.Install( "msdos-4.0-tools", "NMAKE.EXE", "Tools/nmake.exe" );
        root.Install( "msdos-4.0-tools", "MASM.EXE", "Tools/Masm.Exe" );
        root.Install( "msdos-4.0-tools", "LINK.EXE", "Tools/link.exe" );
        root.Write( "Ini/Tools.Ini", Dos( toolsIni ) );
        root.Write( "Sub/Makefile", Dos( makefile ) );
    }

    // Runs NMAKE in Sub with COMMAND.COM in `shellFolder`, which COMSPEC names.
    ProgramResult Make( const std::string & shellFolder = "Tools" )
    {
        root.Install( "msdos-2.0", "COMMAND.COM", shellFolder + "/Command.Com" );
        return root.Run( { "-e:COMSPEC=C:\\" + shellFolder + "\\COMMAND.COM,PATH=C:\\TOOLS,INIT=C:\\INI" }, { "../Tools/nmake" },
                         "", "Sub" );
    }

    RealDosRoot root;
};

TEST_F( RealNmake, BuildsInASubfolderWithARuleFromToolsIniAndDeletesTheObject )
{
    root.Write( "Sub/Made.Asm", Dos( source ) );
    ProgramResult r = Make();
    EXPECT_EQ( 0, r.exitCode ) << r.out << r.err;
    EXPECT_NE( std::string::npos, r.out.find( "masm /t made;" ) ) << "the rule from TOOLS.INI:\n" << r.out;
    EXPECT_NE( std::string::npos, r.out.find( "link made.obj;" ) ) << r.out;
    EXPECT_EQ( std::string::npos, r.out.find( "Insert COMMAND.COM" ) ) << r.out;
    ASSERT_TRUE( root.Exists( "Sub/made.exe" ) ) << r.out << r.err;
    EXPECT_FALSE( root.Exists( "Sub/made.obj" ) ) << "DEL through COMMAND.COM\n" << r.out << r.err;

    ProgramResult run = root.Run( {}, { "made" }, "", "Sub" );
    EXPECT_EQ( 0, run.exitCode );
    EXPECT_EQ( "Made by NMAKE\r\n", run.out );
}

TEST_F( RealNmake, FindsCommandComInTheCurrentFolder )
{
    root.Write( "Sub/Made.Asm", Dos( source ) );
    ProgramResult r = Make( "Sub" );
    EXPECT_EQ( 0, r.exitCode ) << r.out << r.err;
    EXPECT_TRUE( root.Exists( "Sub/made.exe" ) ) << r.out << r.err;
    EXPECT_FALSE( root.Exists( "Sub/made.obj" ) ) << "DEL through COMMAND.COM\n" << r.out << r.err;
}

TEST_F( RealNmake, StopsAtTheReturnCodeOfAFailingCommand )
{
    root.Write( "Sub/Made.Asm", Dos( "cseg    segment\n        mov     ax, nosuch\ncseg    ends\n        end\n" ) );
    ProgramResult r = Make();
    EXPECT_EQ( 2, r.exitCode ) << r.out << r.err;
    EXPECT_NE( std::string::npos, ( r.out + r.err ).find( "U1077" ) ) << r.out << r.err;
    EXPECT_NE( std::string::npos, ( r.out + r.err ).find( "return code 7" ) ) << r.out << r.err;
    EXPECT_EQ( std::string::npos, r.out.find( "link made.obj;" ) ) << r.out;
    EXPECT_FALSE( root.Exists( "Sub/made.exe" ) );
}

}
