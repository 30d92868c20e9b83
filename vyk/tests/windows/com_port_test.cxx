// vyk.exe on a COM port, as a Windows user runs it: the port is a pseudo terminal of socat's
// that Wine shows as COMn, and on its far end lrzsz (directly or through the fault relay) or a
// second vyk.exe on another port. Each case has ports of its own, so that cases run side by side.

#include "wine_vyk.hxx"

#include <future>
#include <ostream>

namespace vyk::test {
namespace {

enum class Peer
{
    Rz,    // vyk.exe sends to lrzsz's rz
    Sz,    // lrzsz's sz sends to vyk.exe
    VykExe // vyk.exe sends to vyk.exe on a second port
};

struct ComCase
{
    const char * name;
    Peer peer;
    int port;               // the -c number vyk.exe is given
    int mappedPort;         // the COM port Wine maps to the line: `port` unless VYK_COMn names another
    int receiverPort = 0;   // for two copies of vyk.exe: the receiver's port
    unsigned noiseSeed = 0; // lrzsz behind the fault relay, one byte in 10,000 damaged each way
};

void PrintTo( const ComCase & c, std::ostream * out ) { *out << c.name; }

class WindowsComPort : public WineTest, public ::testing::WithParamInterface<ComCase>
{};

// Ports above 4 are FOSSIL ports to vyk (-f): on Windows, the same COM ports.
std::vector<std::string> VykExeOn( int port, std::vector<std::string> args )
{
    args.insert( args.begin(), { "-c" + std::to_string( port ), "-b38400" } );
    if ( port > 4 )
        args.insert( args.begin(), "-f" );
    return Vyk( args, VykExe().command );
}

ProgramResult RunIn( const std::string & dir, std::vector<std::string> args, std::vector<std::string> env )
{
    ProgramRun run;
    run.args = std::move( args );
    run.workingDir = dir;
    run.env = std::move( env );
    run.timeoutSeconds = 90;
    return RunProgram( run );
}

TEST_P( WindowsComPort, TheFileArrivesIntact )
{
    const ComCase & c = GetParam();
    if ( std::string_view( SOCAT ).empty() || ( c.peer != Peer::VykExe && !LrzszInstalled() ) )
        GTEST_SKIP() << "socat or lrzsz is not installed";
    TempDir from;
    TempDir to;
    const std::string content = EveryByteValue() + RandomBytes( 200000, 50 );
    WriteFile( from.file( "com.bin" ), content );
    const std::string line = from.file( "line" );
    const std::string far = from.file( "far" );
    const std::string pty = "PTY,link=" + line + ",raw,echo=0";
    const std::vector<std::string> lrzsz = c.peer == Peer::Rz ? std::vector<std::string>{ LRZSZ_RZ, "-q" }
                                                              : std::vector<std::string>{ LRZSZ_SZ, "-q", from.file( "com.bin" ) };
    std::vector<std::string> args;
    if ( c.peer == Peer::VykExe )
        args = { SOCAT, pty, "PTY,link=" + far + ",raw,echo=0" };
    else if ( c.noiseSeed == 0 )
    {
        std::string command = "EXEC:" + lrzsz[0];
        for ( std::size_t i = 1; i < lrzsz.size(); ++i )
            command += " " + lrzsz[i];
        args = { SOCAT, pty, command };
    }
    else
    {
        args = { FAULT_RELAY, "--timeout", "120", "--error-rate", "10000", "--seed", std::to_string( c.noiseSeed ) };
        args.insert( args.end(), { "--", SOCAT, "STDIO", pty, "--" } );
        args.insert( args.end(), lrzsz.begin(), lrzsz.end() );
    }
    const LineProgram linePeer( args, to.path(), c.peer == Peer::VykExe ? std::vector{ line, far } : std::vector{ line } );
    ASSERT_TRUE( linePeer.ready() ) << "no pseudo terminal for the line";
    const WineComPort port( c.mappedPort, line );
    ASSERT_TRUE( port.mapped() );
    std::vector<std::string> env = { "TZ=UTC" };
    if ( c.mappedPort != c.port )
        env.push_back( "VYK_COM" + std::to_string( c.port ) + "=\\\\.\\COM" + std::to_string( c.mappedPort ) );

    ProgramResult r;
    if ( c.peer == Peer::VykExe )
    {
        const WineComPort farPort( c.receiverPort, far );
        ASSERT_TRUE( farPort.mapped() );
        auto receiver = std::async( std::launch::async,
                                    [&] { return RunIn( to.path(), VykExeOn( c.receiverPort, { "rz" } ), env ); } );
        r = RunIn( from.path(), VykExeOn( c.port, { "sz", WindowsPath( from.file( "com.bin" ) ) } ), env );
        const ProgramResult received = receiver.get();
        EXPECT_EQ( received.exitCode, 0 ) << received.out << received.err;
    }
    else if ( c.peer == Peer::Rz )
        r = RunIn( from.path(), VykExeOn( c.port, { "sz", WindowsPath( from.file( "com.bin" ) ) } ), env );
    else
        r = RunIn( to.path(), VykExeOn( c.port, { "rz" } ), env );
    EXPECT_FALSE( r.timedOut );
    EXPECT_EQ( r.exitCode, 0 ) << r.out << r.err;
    const std::string stored = to.file( c.peer == Peer::Rz ? "com.bin" : "COM.BIN" );
    ASSERT_TRUE( FileExists( stored ) ) << r.out << r.err;
    EXPECT_TRUE( ReadFile( stored ) == content ) << "the received file differs";
}

INSTANTIATE_TEST_SUITE_P( Cases, WindowsComPort,
                          ::testing::Values( ComCase{ "VykExeToRz", Peer::Rz, 21, 21 }, ComCase{ "SzToVykExe", Peer::Sz, 22, 22 },
                                             ComCase{ "VykExeToVykExe", Peer::VykExe, 23, 23, 24 },
                                             ComCase{ "PortNamedByVykCom", Peer::Rz, 3, 25 },
                                             ComCase{ "VykExeToRzOnANoisyLine", Peer::Rz, 26, 26, 0, 1 },
                                             ComCase{ "SzToVykExeOnANoisyLine", Peer::Sz, 27, 27, 0, 2 } ),
                          []( const auto & param_info ) { return std::string( param_info.param.name ); } );

} // namespace
} // namespace vyk::test
