// vyk opening a serial device by name: a pseudo terminal that socat links to lrzsz's rz.

#include "vyk_runner.hxx"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vyk::test {
namespace {

TEST( DeviceLine, PseudoTerminalNamedByVykCom )
{
    if ( std::string_view( SOCAT ).empty() || std::string_view( LRZSZ_RZ ).empty() )
        GTEST_SKIP() << "socat or lrzsz is not installed";
    TempDir dir;
    const std::string device = dir.file( "line" );
    const pid_t socat = fork();
    if ( socat == 0 )
    {
        if ( chdir( dir.path().c_str() ) != 0 )
            _exit( 126 );
        const std::string pty = "PTY,link=" + device + ",raw,echo=0";
        const std::string rz = std::string( "EXEC:" ) + LRZSZ_RZ + " -q";
        execl( SOCAT, SOCAT, pty.c_str(), rz.c_str(), static_cast<char *>( nullptr ) );
        _exit( 127 );
    }
    for ( int i = 0; i < 500 && !std::filesystem::exists( device ); ++i )
        std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
    ASSERT_TRUE( std::filesystem::exists( device ) );

    const ProgramResult r = RunVyk( { "-c1", "-b38400", "-w", "sz" }, VYK_BINARY, dir.path(), { "VYK_COM1=" + device } );
    EXPECT_EQ( r.exitCode, 0 ) << r.out;
    EXPECT_TRUE( Contains( r.out, "Transfer successful." ) ) << r.out;

    int status = 0;
    for ( int i = 0; i < 500 && waitpid( socat, &status, WNOHANG ) == 0; ++i )
        std::this_thread::sleep_for( std::chrono::milliseconds( 10 ) );
    kill( socat, SIGKILL );
    waitpid( socat, &status, 0 );
}

} // namespace
} // namespace vyk::test
