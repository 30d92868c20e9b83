// A deep, noisy line: one byte in 10,000 damaged each way and 1 MB held in flight each way, as
// on a TCP link or a modem with a large buffer. lrzsz's sz -> rz on the same relay and seed is
// the reference: wherever it finishes, vyk finishes too, with the identical file, on either side
// and with itself. The faults are seeded, so every run meets the same ones at the same byte
// counts. How long each pair takes against lrzsz's pair is measured by `make bench`. The
// sanitizer build runs fewer and smaller cases (VYK_SANITIZED).

#include "transfer_runner.hxx"

#include <gtest/gtest.h>

#include <ostream>

namespace vyk::test {
namespace {

enum class Pair
{
    SzToRz,
    VykToRz,
    SzToVyk,
    VykToVyk
};

struct LineCase
{
    std::size_t bytes;
    unsigned seed;
};

void PrintTo( const LineCase & c, std::ostream * os ) { *os << ( c.bytes >> 20 ) << " MB, seed " << c.seed; }

std::vector<LineCase> Cases()
{
#ifdef VYK_SANITIZED
    return { { 1 << 20, 1 }, { 1 << 20, 2 }, { 3 << 20, 5 } };
#else
    return { { 1 << 20, 1 }, { 1 << 20, 2 }, { 1 << 20, 3 }, { 1 << 20, 4 }, { 3 << 20, 5 } };
#endif
}

bool ReceiverIsVyk( Pair p ) { return p == Pair::SzToVyk || p == Pair::VykToVyk; }

// Whether `pair` delivers `content` intact over the deep noisy line with `seed`.
bool Delivers( Pair pair, const std::string & file, const std::string & content, unsigned seed, std::string & report )
{
    TempDir to;
    Transfer t;
    t.receiveDir = to.path();
    t.sender = pair == Pair::VykToRz || pair == Pair::VykToVyk ? Vyk( { "sz", file } )
                                                               : std::vector<std::string>{ LRZSZ_SZ, "-q", file };
    t.receiver = ReceiverIsVyk( pair ) ? Vyk( { "rz" } ) : std::vector<std::string>{ LRZSZ_RZ, "-q" };
    t.relayOptions = DeepNoisyLineOptions( seed );
    t.timeoutSeconds = 150;
    const TransferResult r = RunTransfer( t );
    report = r.run.err;
    const std::string stored = to.file( ReceiverIsVyk( pair ) ? "DEEP.BIN" : "deep.bin" );
    return FileExists( stored ) && ReadFile( stored ) == content;
}

class DeepNoisyLine : public ::testing::TestWithParam<LineCase>
{};

TEST_P( DeepNoisyLine, VykFinishesWhereLrzszDoes )
{
    if ( !LrzszInstalled() )
        GTEST_SKIP() << "lrzsz is not installed";
    const LineCase c = GetParam();
    TempDir from;
    const std::string file = from.file( "deep.bin" );
    const std::string content = RandomBytes( c.bytes, c.seed + 100 );
    WriteFile( file, content );
    std::string report;
    if ( !Delivers( Pair::SzToRz, file, content, c.seed, report ) )
        GTEST_SKIP() << "lrzsz's own pair does not finish with this seed";
    for ( const auto & [pair, name] : { std::pair{ Pair::VykToRz, "vyk -> rz" }, std::pair{ Pair::SzToVyk, "sz -> vyk" },
                                        std::pair{ Pair::VykToVyk, "vyk -> vyk" } } )
        EXPECT_TRUE( Delivers( pair, file, content, c.seed, report ) ) << name << "\n" << report;
}

INSTANTIATE_TEST_SUITE_P( Seeds, DeepNoisyLine, ::testing::ValuesIn( Cases() ), []( const auto & param_info ) {
    return std::to_string( param_info.param.bytes >> 20 ) + "MbSeed" + std::to_string( param_info.param.seed );
} );

} // namespace
} // namespace vyk::test
