// COMMAND.COM 2.0 redirects the programs it starts by rewriting the job file table in its PSP:
// `<`, `>`, `>>` and `|` (through temporary files), for programs that use handles (SORT, FIND,
// TYPE) and for programs that use the character functions 01h, 02h, 09h and 0Ah (our own
// JFT_SAY and JFT_LINE). Also from a batch file, from NMAKE, and from a program of our own
// that edits its table and then starts a child.

#include "dos_root.hxx"

namespace
{
class ShellRedirection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DOS_PROGRAMS();
        root.Install( "msdos-2.0", "COMMAND.COM", "command.com" );
        root.Install( "msdos-2.0", "SORT.EXE", "Sort.Exe" );
        root.Install( "msdos-2.0", "FIND.EXE", "find.exe" );
        root.InstallFixture( "JFT_SAY.COM", "jft_say.com" );
        root.InstallFixture( "JFT_LINE.COM", "Jft_Line.Com" );
        root.InstallFixture( "JFT_EDIT.COM", "jft_edit.com" );
        root.Write( "Fruit.Txt", Dos( "pear\napple\nfig\n" ) );
        root.Write( "Lines.Txt", Dos( "AB\nxy\n" ) );
    }

    // The command's output after the empty line COMMAND.COM starts with.
    std::string Command( const std::string & line )
    {
        ProgramResult r = root.Run( { "-e:COMSPEC=C:\\COMMAND.COM" }, { "command.com", "/C", line }, "", "", 30 );
        EXPECT_EQ( 0, r.exitCode ) << line << "\n" << r.out << r.err;
        return r.out.starts_with( "\r\n" ) ? r.out.substr( 2 ) : r.out;
    }

    RealDosRoot root;
};

// What the 0Ah line, the 02h characters, the 01h echoes and the 09h end of JFT_LINE give for
// Lines.Txt: the echoed line ends in its CR, the CR LF after "xy" is one Enter.
const char lineReaderOutput[] = "AB\r<AB>xy\r!\r\n";
const char sortedFruit[] = "apple\r\nfig\r\npear"; // SORT 2.0 writes no line end after the last line

TEST_F( ShellRedirection, InputOutputAppendAndPipeReachHandlesAndCharacterFunctions )
{
    struct Case
    {
        const char * command;
        const char * out;  // on the terminal
        const char * file; // then in this file (none when empty)
        const char * content;
    } cases[] = {
        { "SORT < FRUIT.TXT", sortedFruit, "", "" },
        { "SORT < fruit.txt > SORTED.TXT", "", "SORTED.TXT", sortedFruit },
        { "JFT_SAY > SAID.TXT", "", "SAID.TXT", "said\r\n" },
        { "JFT_SAY >> SAID.TXT", "", "SAID.TXT", "said\r\nsaid\r\n" },
        { "JFT_LINE < LINES.TXT", lineReaderOutput, "", "" },
        { "JFT_LINE < LINES.TXT > READ.TXT", "", "READ.TXT", lineReaderOutput },
        { "TYPE LINES.TXT | JFT_LINE", lineReaderOutput, "", "" },
        { "SORT < FRUIT.TXT | FIND \"p\"", "apple\r\npear\r\n", "", "" },
        { "JFT_SAY | SORT > PIPED.TXT", "", "PIPED.TXT", "said" },
    };
    for ( const Case & c : cases )
    {
        EXPECT_EQ( c.out, Command( c.command ) ) << c.command;
        if ( *c.file )
        {
            EXPECT_EQ( c.content, root.Read( c.file ) ) << c.command;
        }
    }
}

TEST_F( ShellRedirection, BatchFileRedirectsItsCommands )
{
    root.Write( "Sorted.Bat", Dos( "SORT < FRUIT.TXT > SORTED.TXT\nJFT_SAY >> SORTED.TXT\nTYPE SORTED.TXT\n" ) );
    std::string out = Command( "SORTED" );
    EXPECT_EQ( std::string( sortedFruit ) + "said\r\n", root.Read( "SORTED.TXT" ) );
    EXPECT_NE( std::string::npos, out.find( std::string( sortedFruit ) + "said\r\n" ) ) << out;
}

TEST_F( ShellRedirection, ProgramThatEditsItsTablePointsItsChildsOutputAtAFile )
{
    ProgramResult r = root.Run( {}, { "jft_edit" } );
    EXPECT_EQ( 0, r.exitCode ) << "the check that failed";
    EXPECT_EQ( "back\r\n", r.out ) << "handle 1 is the terminal again";
    EXPECT_EQ( "said\r\nparent", root.Read( "OUT.TXT" ) ) << "the child's 09h, then the parent's still open handle";
}

TEST_F( ShellRedirection, NmakeRunsACommandWithInputRedirection )
{
    root.Install( "msdos-4.0-tools", "NMAKE.EXE", "nmake.exe" );
    root.Write( "Makefile", Dos( "read.txt: lines.txt\n\tjft_line < lines.txt > read.txt\n" ) );
    ProgramResult r = root.Run( { "-e:COMSPEC=C:\\COMMAND.COM,PATH=C:\\" }, { "nmake" }, "", "", 60 );
    EXPECT_EQ( 0, r.exitCode ) << r.out << r.err;
    EXPECT_EQ( lineReaderOutput, root.Read( "READ.TXT" ) ) << r.out;
}
// The MS-DOS 4.0 makefiles answer EXE2BIN's fix-up prompt from a file: its 0Ah line input
// reads the file that COMMAND.COM made handle 0.
TEST_F( ShellRedirection, Exe2binTakesItsFixupSegmentFromRedirectedInput )
{
    root.Install( "msdos-4.0-tools", "MASM.EXE", "masm.exe" );
    root.Install( "msdos-4.0-tools", "LINK.EXE", "link.exe" );
    root.Install( "msdos-4.0-tools", "EXE2BIN.EXE", "exe2bin.exe" );
    root.Write( "Fix.Asm",
                Dos( "code segment\nassume cs:code\nstart: mov ax, seg code\n mov bx, ax\n int 20h\n"
                     "code ends\nend start\n" ) );
    root.Write( "Answer.Txt", Dos( "1000\n" ) );
    ASSERT_EQ( 0, root.Run( {}, { "masm.exe", "fix;" } ).exitCode );
    ASSERT_EQ( 0, root.Run( {}, { "link.exe", "fix;" } ).exitCode );
    std::string out = Command( "EXE2BIN FIX.EXE FIX.BIN < ANSWER.TXT" );
    EXPECT_NE( std::string::npos, out.find( "Fix-ups needed - base segment (hex):" ) ) << out;
    EXPECT_EQ( std::string( "\xb8\x00\x10\x8b\xd8\xcd\x20", 7 ), root.Read( "FIX.BIN" ) ); // mov ax,1000h
}
} // namespace
