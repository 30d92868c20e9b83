// vyk started as a user starts it, with the line on standard input and output ("-"), facing
// lrzsz or a second vyk through socat: over a socket pair and over a pseudo terminal.

#include "vyk_runner.hxx"

#include <gtest/gtest.h>

#include <string_view>

namespace vyk::test {
namespace {

ProgramResult Connect( const std::string & left, const std::string & right, const std::string & workingDir )
{
    ProgramRun run;
    run.args = { SOCAT, left, right };
    run.workingDir = workingDir;
    run.env = { "VYK_COM2=-" };
    run.timeoutSeconds = 60;
    return RunProgram( run );
}

bool PeersInstalled() { return !std::string_view( SOCAT ).empty() && !std::string_view( LRZSZ_RZ ).empty(); }

TEST( Interop, EmptyBatchToLrzszRz )
{
    if ( !PeersInstalled() )
        GTEST_SKIP() << "socat or lrzsz is not installed";
    TempDir dir;
    const ProgramResult r = Connect( std::string( "EXEC:" ) + VYK_BINARY + " sz", std::string( "EXEC:" ) + LRZSZ_RZ + " -v",
                                     dir.path() );
    // rz announces itself before it is asked and again for our ZRQINIT; the second ZRINIT
    // crosses our ZFIN, so rz may write one more ZFIN after we have gone, which socat reports
    // as an error. The verdicts of both ends are what counts.
    EXPECT_FALSE( r.timedOut );
    EXPECT_TRUE( Contains( r.err, "Transfer complete" ) ) << r.err;
    EXPECT_TRUE( Contains( r.err, "Warning: No files to send!" ) ) << r.err;
    EXPECT_TRUE( Contains( r.err, "Transfer successful." ) ) << r.err;
}

TEST( Interop, EmptyBatchBetweenTwoCopiesOverAPseudoTerminal )
{
    if ( std::string_view( SOCAT ).empty() )
        GTEST_SKIP() << "socat is not installed";
    TempDir dir;
    const ProgramResult r = Connect( std::string( "EXEC:" ) + VYK_BINARY + " -w sz,pty,raw,echo=0",
                                     std::string( "EXEC:" ) + VYK_BINARY + " rz", dir.path() );
    EXPECT_EQ( r.exitCode, 0 ) << r.err;
    // Both ends close with success: the sender's and the receiver's closing message.
    const std::size_t first = r.err.find( "Transfer successful." );
    ASSERT_NE( first, std::string::npos ) << r.err;
    EXPECT_NE( r.err.find( "Transfer successful.", first + 1 ), std::string::npos ) << r.err;
}

} // namespace
} // namespace vyk::test
