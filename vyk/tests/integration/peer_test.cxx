// vyk against independent Zmodem implementations: zmodem.js (the Zmodem of web terminals,
// through our own small driver) over a socket pair and on a terminal line, and lrzsz on a
// terminal line. On a terminal line vyk's side is a pseudo terminal that is its controlling
// terminal and its standard input and output, as when `sz` or `rz` is typed in a remote session.
//
// zmodem.js assumes a reliable line: it has no error recovery (a damaged subpacket or a resend
// request ends its session), so there are no noisy-line cases with it, and a failure against it
// on a clean line means that bytes were lost or changed on the way, or a header it cannot follow.

#include "transfer_runner.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string_view>

namespace vyk::test {
namespace {

enum class Peer
{
    ZmodemJs,
    Lrzsz
};
enum class Line
{
    Socket,
    Terminal
};

struct SampleFile
{
    std::string name; // a DOS name: vyk stores it so, and offers it in lower case
    std::size_t size;
};

struct PeerCase
{
    Peer peer;
    Line line;
    bool vykSends;
    const char * filesLabel;
    std::vector<SampleFile> files;
};

const std::vector<SampleFile> & Batch( std::string_view label )
{
    static const std::vector<SampleFile> empty{ { "EMPTY.BIN", 0 } };
    static const std::vector<SampleFile> one{ { "ONE.BIN", 1 } };
    static const std::vector<SampleFile> hundredK{ { "HUNDRED.BIN", 100 * 1024 } };
    static const std::vector<SampleFile> threeM{ { "THREE.BIN", 3 * 1024 * 1024 } };
    static const std::vector<SampleFile> three{ { "FIRST.BIN", 70 * 1024 }, { "SECOND.BIN", 1 }, { "THIRD.BIN", 300 * 1024 } };
    if ( label == "Empty" )
        return empty;
    if ( label == "OneByte" )
        return one;
    if ( label == "HundredKilobytes" )
        return hundredK;
    if ( label == "ThreeMegabytes" )
        return threeM;
    return three;
}

std::vector<PeerCase> AllCases()
{
    std::vector<PeerCase> cases;
    for ( Peer peer : { Peer::ZmodemJs, Peer::Lrzsz } )
        for ( Line line : { Line::Socket, Line::Terminal } )
        {
            // lrzsz over a socket is covered by the transfer tests.
            if ( peer == Peer::Lrzsz && line == Line::Socket )
                continue;
            for ( bool vykSends : { true, false } )
                for ( const char * files : { "Empty", "OneByte", "HundredKilobytes", "ThreeMegabytes", "BatchOfThree" } )
                    cases.push_back( { peer, line, vykSends, files, Batch( files ) } );
        }
    return cases;
}

std::string CaseName( const PeerCase & c )
{
    return std::string( c.peer == Peer::ZmodemJs ? "ZmodemJs" : "Lrzsz" ) +
        ( c.line == Line::Socket ? "OnSocket" : "OnTerminal" ) + ( c.vykSends ? "VykSends" : "VykReceives" ) + c.filesLabel;
}

void PrintTo( const PeerCase & c, std::ostream * out ) { *out << CaseName( c ); }

bool ZmodemJsInstalled()
{
    return !std::string_view( NODE ).empty() &&
        std::filesystem::exists( std::string( ZMODEM_JS_MODULES ) + "/zmodem.js/package.json" );
}

// The peer's command: sending `files`, or receiving into the folder it runs in.
std::vector<std::string> PeerCommand( Peer peer, bool sends, const std::vector<std::string> & files )
{
    std::vector<std::string> command;
    if ( peer == Peer::ZmodemJs )
        command = { "env", std::string( "NODE_PATH=" ) + ZMODEM_JS_MODULES, NODE, ZMODEM_PEER, sends ? "send" : "receive" };
    else
        command = { sends ? LRZSZ_SZ : LRZSZ_RZ, "-q" };
    if ( sends )
        command.insert( command.end(), files.begin(), files.end() );
    else if ( peer == Peer::ZmodemJs )
        command.push_back( "." );
    return command;
}

class PeerTransfer : public ::testing::TestWithParam<PeerCase>
{};

TEST_P( PeerTransfer, EveryFileArrivesIntact )
{
    const PeerCase & c = GetParam();
    if ( c.peer == Peer::ZmodemJs && !ZmodemJsInstalled() )
        GTEST_SKIP() << "zmodem.js is not installed under " << ZMODEM_JS_MODULES << " (scripts/deps.sh installs it)";
    if ( c.peer == Peer::Lrzsz && !LrzszInstalled() )
        GTEST_SKIP() << "lrzsz is not installed";
    TempDir from;
    TempDir to;
    std::vector<std::string> paths;
    for ( std::size_t i = 0; i < c.files.size(); ++i )
    {
        WriteFile( from.file( c.files[i].name ), RandomBytes( c.files[i].size, static_cast<unsigned>( 40 + i ) ) );
        paths.push_back( from.file( c.files[i].name ) );
    }
    Transfer t;
    t.receiveDir = to.path();
    if ( c.vykSends )
    {
        t.sender = Vyk( { "sz" } );
        t.sender.insert( t.sender.end(), paths.begin(), paths.end() );
        t.receiver = PeerCommand( c.peer, false, {} );
    }
    else
    {
        t.sender = PeerCommand( c.peer, true, paths );
        t.receiver = Vyk( { "rz" } );
    }
    if ( c.line == Line::Terminal )
        t.relayOptions = { "--terminal", c.vykSends ? "a" : "b" };
    const TransferResult r = RunTransfer( t );
    EXPECT_EQ( r.senderExit, 0 ) << r.run.err;
    EXPECT_EQ( r.receiverExit, 0 ) << r.run.err;
    for ( const SampleFile & f : c.files )
    {
        std::string name = f.name;
        if ( c.vykSends )
            std::transform( name.begin(), name.end(), name.begin(), []( unsigned char ch ) { return std::tolower( ch ); } );
        const std::string stored = to.file( name );
        ASSERT_TRUE( FileExists( stored ) ) << stored << "\n" << r.run.err;
        EXPECT_TRUE( ReadFile( stored ) == ReadFile( from.file( f.name ) ) ) << stored;
    }
}

INSTANTIATE_TEST_SUITE_P( Peers, PeerTransfer, ::testing::ValuesIn( AllCases() ),
                          []( const auto & param_info ) { return CaseName( param_info.param ); } );

} // namespace
} // namespace vyk::test
