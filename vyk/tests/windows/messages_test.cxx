// vyk.exe's messages in German, from a copy that vyk-config.exe has set to German: in Wine's
// console in a tmux pane they show with their umlauts; written to a pipe they are in the OEM code
// page, which is 437 for Wine in an English or neutral locale.

#include "wine_vyk.hxx"

namespace vyk::test {
namespace {

class WindowsGermanMessages : public WineTest
{
protected:
    void SetUp() override
    {
        WineTest::SetUp();
        if ( IsSkipped() || HasFatalFailure() )
            return;
        if ( !FileExists( VYK_WINDOWS_CONFIG_BINARY ) )
            GTEST_SKIP() << "no " VYK_WINDOWS_CONFIG_BINARY " (make windows builds it)";
        ProgramRun run;
        run.args = { WINE_RUN, VYK_WINDOWS_CONFIG_BINARY, WindowsPath( VYK_WINDOWS_BINARY ),
                     "-o",     WindowsPath( german ),     "--german" };
        run.timeoutSeconds = 60;
        const ProgramResult r = RunProgram( run );
        ASSERT_EQ( r.exitCode, 0 ) << r.out << r.err;
        EXPECT_NE( r.out.find( "language: german" ), std::string::npos ) << r.out;
    }

    TempDir dir;
    const std::string german = dir.file( "vykde.exe" );
};

TEST_F( WindowsGermanMessages, ShowWithTheirUmlautsInTheConsole )
{
    if ( TmuxServer::Find().empty() )
        GTEST_SKIP() << "tmux is not installed";
    TmuxServer tmux;
    ASSERT_TRUE( tmux.start( "w", "'" + std::string( WINE_RUN ) + "' '" + german + "' -x rz; echo EXIT:$?; exec sleep 60",
                             dir.path(), WineConsole ) );
    ASSERT_TRUE( tmux.waitFor( "w", "EXIT:9", 60000 ) ) << tmux.capture( "w" );
    const std::string screen = tmux.capture( "w" );
    EXPECT_NE( screen.find( "ungültiger Schalter: -x\n" ), std::string::npos ) << screen;
    EXPECT_NE( screen.find( "lesen Sie VYK.DOC für weitere Erläuterungen." ), std::string::npos ) << screen;
}

TEST_F( WindowsGermanMessages, AreInCodePage437InAPipe )
{
    ProgramRun run;
    run.args = { WINE_RUN, german, "-x", "rz" };
    run.env = { "LC_ALL=C.UTF-8" };
    run.timeoutSeconds = 60;
    const ProgramResult r = RunProgram( run );
    EXPECT_EQ( r.exitCode, 9 );
    EXPECT_NE( r.out.find( "ung\x81ltiger Schalter: -x" ), std::string::npos ) << r.out;
    EXPECT_NE( r.out.find( "f\x81r weitere Erl\x84uterungen." ), std::string::npos ) << r.out;
}

} // namespace
} // namespace vyk::test
