// A deep, noisy line: one byte in 10,000 damaged each way and 1 MB held in flight each way, as
// on a TCP link or a modem with a large buffer. lrzsz's sz -> rz on the same relay and seeds is
// the reference: vyk finishes every case that it finishes, with the file intact, and each pair
// needs at most 1.5 times its total time. The faults are seeded, so every run meets the same ones
// at the same byte counts; the time bound compares runs that share the machine at the same time.
// The sanitizer build runs fewer and smaller cases (VYK_SANITIZED).

#include "transfer_runner.hxx"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char ** environ;

namespace vyk::test {
namespace {

enum class Pair { SzToRz, VykToRz, SzToVyk, VykToVyk };
constexpr Pair Pairs[] = { Pair::SzToRz, Pair::VykToRz, Pair::SzToVyk, Pair::VykToVyk };
constexpr const char * PairNames[] = { "sz -> rz", "vyk -> rz", "sz -> vyk", "vyk -> vyk" };

const std::vector<std::string> DeepNoisyLine = { "--error-rate", "10000", "--buffer-bytes", "1048576" };
constexpr int RelayTimeoutSeconds = 150;

struct LineCase
{
    std::size_t bytes;
    unsigned seed;
};

std::vector<LineCase> Cases()
{
#ifdef VYK_SANITIZED
    return { { 1 << 20, 1 }, { 1 << 20, 2 }, { 3 << 20, 5 } };
#else
    return { { 1 << 20, 1 }, { 1 << 20, 2 }, { 1 << 20, 3 }, { 1 << 20, 4 }, { 3 << 20, 5 } };
#endif
}

bool SenderIsVyk( Pair p ) { return p == Pair::VykToRz || p == Pair::VykToVyk; }
bool ReceiverIsVyk( Pair p ) { return p == Pair::SzToVyk || p == Pair::VykToVyk; }

std::vector<std::string> RelayArgs( Pair pair, const std::string & file, unsigned seed, const std::vector<std::string> & extra )
{
    std::vector<std::string> args = { FAULT_RELAY, "--timeout", std::to_string( RelayTimeoutSeconds ), "--seed", std::to_string( seed ) };
    args.insert( args.end(), DeepNoisyLine.begin(), DeepNoisyLine.end() );
    args.insert( args.end(), extra.begin(), extra.end() );
    args.push_back( "--" );
    for ( const std::string & a : SenderIsVyk( pair ) ? Vyk( { "sz", file } ) : std::vector<std::string>{ LRZSZ_SZ, "-q", file } )
        args.push_back( a );
    args.push_back( "--" );
    for ( const std::string & a : ReceiverIsVyk( pair ) ? Vyk( { "rz" } ) : std::vector<std::string>{ LRZSZ_RZ, "-q" } )
        args.push_back( a );
    return args;
}

// The relay started with posix_spawn, which (unlike fork in a process with threads) is safe
// while other threads start their own runs; its output goes to files in `dir`. Returns the wall
// time in seconds.
double RunRelay( const std::vector<std::string> & args, const std::string & dir )
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init( &actions );
    posix_spawn_file_actions_addchdir_np( &actions, dir.c_str() );
    posix_spawn_file_actions_addopen( &actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0 );
    posix_spawn_file_actions_addopen( &actions, STDOUT_FILENO, "relay.out", O_WRONLY | O_CREAT | O_TRUNC, 0644 );
    posix_spawn_file_actions_addopen( &actions, STDERR_FILENO, "relay.err", O_WRONLY | O_CREAT | O_TRUNC, 0644 );
    std::vector<std::string> env = { "VYK_COM2=-", "TZ=UTC" };
    for ( char ** e = environ; *e; ++e )
        if ( std::strncmp( *e, "VYK_COM2=", 9 ) != 0 && std::strncmp( *e, "TZ=", 3 ) != 0 )
            env.emplace_back( *e );
    std::vector<char *> argv;
    std::vector<char *> envp;
    for ( const std::string & a : args )
        argv.push_back( const_cast<char *>( a.c_str() ) );
    for ( const std::string & e : env )
        envp.push_back( const_cast<char *>( e.c_str() ) );
    argv.push_back( nullptr );
    envp.push_back( nullptr );
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn( &pid, argv[0], &actions, nullptr, argv.data(), envp.data() );
    posix_spawn_file_actions_destroy( &actions );
    if ( spawned == 0 )
    {
        int status = 0;
        while ( waitpid( pid, &status, 0 ) < 0 && errno == EINTR )
        {
        }
    }
    return std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
}

struct Outcome
{
    bool intact = false;
    double seconds = 0;
    std::string relayErr;
};

// A source file "deep.bin" with `content`.
class Source
{
public:
    explicit Source( const std::string & content ) : content_( content )
    {
        WriteFile( file(), content );
        SetTime( file(), 3 );
    }
    std::string file() const { return dir_.file( "deep.bin" ); }
    const std::string & content() const { return content_; }

private:
    TempDir dir_;
    std::string content_;
};

Outcome Transfer( Pair pair, const Source & source, unsigned seed, const std::vector<std::string> & extra = {},
                  const std::string & into = {} )
{
    TempDir own;
    const std::string dir = into.empty() ? own.path() : into;
    const std::string & file = source.file();
    const std::string & content = source.content();
    Outcome o;
    o.seconds = RunRelay( RelayArgs( pair, file, seed, extra ), dir );
    const std::string stored = dir + ( ReceiverIsVyk( pair ) ? "/DEEP.BIN" : "/deep.bin" );
    o.intact = FileExists( stored ) && ReadFile( stored ) == content;
    o.relayErr = ReadFile( dir + "/relay.err" );
    return o;
}

TEST( DeepNoisyLine, VykFinishesWhereLrzszDoesAndAboutAsFast )
{
    if ( !LrzszInstalled() )
        GTEST_SKIP() << "lrzsz is not installed";
    const std::vector<LineCase> cases = Cases();
    std::vector<std::unique_ptr<Source>> sources;
    for ( const LineCase & c : cases )
        sources.push_back( std::make_unique<Source>( RandomBytes( c.bytes, c.seed + 100 ) ) );
    // Every pair's run of a case next to the others', so that a busy spell of the machine meets
    // all pairs alike.
    struct Run
    {
        std::size_t caseIndex;
        Pair pair;
        Outcome outcome;
    };
    std::vector<Run> runs;
    for ( std::size_t i = 0; i < cases.size(); ++i )
        for ( Pair p : Pairs )
            runs.push_back( { i, p, {} } );
    std::atomic<std::size_t> next{ 0 };
    std::vector<std::thread> workers;
    for ( int w = 0; w < 4; ++w )
        workers.emplace_back( [&] {
            for ( std::size_t k; ( k = next++ ) < runs.size(); )
                runs[k].outcome = Transfer( runs[k].pair, *sources[runs[k].caseIndex], cases[runs[k].caseIndex].seed );
        } );
    for ( std::thread & w : workers )
        w.join();

    double total[4] = {};
    int intact[4] = {};
    std::string table;
    for ( const Run & r : runs )
    {
        const int p = static_cast<int>( r.pair );
        total[p] += r.outcome.seconds;
        intact[p] += r.outcome.intact;
        const LineCase & c = cases[r.caseIndex];
        table += std::string( PairNames[p] ) + ", " + std::to_string( c.bytes >> 20 ) + " MB, seed " + std::to_string( c.seed ) + ": " +
                 ( r.outcome.intact ? "intact, " : "FAILED, " ) + std::to_string( r.outcome.seconds ) + " s\n";
    }
    for ( Pair p : Pairs )
        table += std::string( PairNames[static_cast<int>( p )] ) + ": " + std::to_string( intact[static_cast<int>( p )] ) + " of " +
                 std::to_string( cases.size() ) + " intact, " + std::to_string( total[static_cast<int>( p )] ) + " s in all\n";
    std::cout << table;
    for ( const Run & r : runs )
    {
        const Run & reference = runs[r.caseIndex * 4];
        if ( r.pair != Pair::SzToRz && reference.outcome.intact )
        {
            EXPECT_TRUE( r.outcome.intact ) << PairNames[static_cast<int>( r.pair )] << ", seed " << cases[r.caseIndex].seed << "\n"
                                            << r.outcome.relayErr;
        }
    }
    for ( Pair p : { Pair::VykToRz, Pair::SzToVyk, Pair::VykToVyk } )
        EXPECT_LE( total[static_cast<int>( p )], 1.5 * total[0] ) << PairNames[static_cast<int>( p )] << "\n" << table;
}

class DeepLineRecovery : public ::testing::TestWithParam<Pair>
{
};

// The deep noisy line goes dead in the middle; the second run, on the same kind of line,
// resumes from the partial copy and ends with the whole file.
TEST_P( DeepLineRecovery, ACutTransferResumes )
{
    if ( GetParam() == Pair::SzToVyk && !LrzszInstalled() )
        GTEST_SKIP() << "lrzsz is not installed";
    TempDir to;
    const Source source( RandomBytes( 2 << 20, 31 ) );
    const std::string & content = source.content();
    const Outcome cut = Transfer( GetParam(), source, 7, { "--cut-after", "1000000" }, to.path() );
    EXPECT_FALSE( cut.intact );
    const std::string stored = to.file( "DEEP.BIN" );
    ASSERT_TRUE( FileExists( stored ) ) << cut.relayErr;
    const std::string partial = ReadFile( stored );
    EXPECT_GT( partial.size(), 0u );
    EXPECT_TRUE( content.compare( 0, partial.size(), partial ) == 0 ) << "the partial copy differs";

    // A new copy instead of a resumed one would be stored as DEEP.BI1, next to the partial one.
    const Outcome resumed = Transfer( GetParam(), source, 8, {}, to.path() );
    EXPECT_TRUE( resumed.intact ) << resumed.relayErr;
    EXPECT_FALSE( FileExists( to.file( "DEEP.BI1" ) ) );
}

INSTANTIATE_TEST_SUITE_P( Pairs, DeepLineRecovery, ::testing::Values( Pair::SzToVyk, Pair::VykToVyk ),
                          []( const auto & param_info ) { return param_info.param == Pair::SzToVyk ? "SzToVyk" : "VykToVyk"; } );

} // namespace
} // namespace vyk::test
