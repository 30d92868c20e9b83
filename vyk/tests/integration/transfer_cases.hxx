#pragma once
// The transfers every build of vyk must manage through the fault relay, against lrzsz and
// against itself: a batch of awkward sizes and contents, a noisy line, and a line that dies
// half-way and a second run that resumes. The tables and the
// checks take the vyk to run, so that vyk.exe under Wine meets the same cases as this tree's vyk.

#include "transfer_runner.hxx"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vyk::test {

enum class Pair
{
    VykToRz,
    SzToVyk,
    VykToVyk
};

// The vyk a case runs, and how a file's path is written on its command line.
struct VykProgram
{
    VykCommand command = { VYK_BINARY };
    std::function<std::string( const std::string & )> path = []( const std::string & p ) { return p; };
};

struct BatchCase
{
    const char * label;
    Pair pair;
    std::vector<std::string> senderOptions;
    std::vector<std::string> receiverOptions;
};

// Files of the batch, by the name the sender offers, and the name vyk stores them under.
struct SampleFile
{
    std::string name;
    std::string storedAs;
    std::string content;
};

inline std::vector<SampleFile> SampleBatch()
{
    return { { "empty.dat", "EMPTY.DAT", "" },
             { "one.bin", "ONE.BIN", "x" },
             { "b1023.bin", "B1023.BIN", RandomBytes( 1023, 1 ) },
             { "b1024.bin", "B1024.BIN", RandomBytes( 1024, 2 ) },
             { "b1025.bin", "B1025.BIN", RandomBytes( 1025, 3 ) },
             { "bytes.bin", "BYTES.BIN", EveryByteValue() },
             { "mega.bin", "MEGA.BIN", RandomBytes( 1 << 20, 4 ) } };
}

inline Transfer Between( Pair pair, const std::vector<std::string> & files, const BatchCase & c, const std::string & receiveDir,
                         const VykProgram & vyk = {} )
{
    Transfer t;
    t.receiveDir = receiveDir;
    if ( pair == Pair::SzToVyk )
    {
        t.sender = { LRZSZ_SZ, "-q" };
        t.sender.insert( t.sender.end(), c.senderOptions.begin(), c.senderOptions.end() );
        t.sender.insert( t.sender.end(), files.begin(), files.end() );
    }
    else
    {
        t.sender = Vyk( c.senderOptions, vyk.command );
        t.sender.push_back( "sz" );
        for ( const std::string & file : files )
            t.sender.push_back( vyk.path( file ) );
    }
    if ( pair == Pair::VykToRz )
    {
        t.receiver = { LRZSZ_RZ, "-q" };
        t.receiver.insert( t.receiver.end(), c.receiverOptions.begin(), c.receiverOptions.end() );
    }
    else
        t.receiver = Vyk( c.receiverOptions, vyk.command ), t.receiver.push_back( "rz" );
    return t;
}

inline std::vector<BatchCase> BatchCases()
{
    return { BatchCase{ "VykToRz", Pair::VykToRz, {}, {} },
             BatchCase{ "VykToRzCrc16", Pair::VykToRz, { "-16" }, {} },
             BatchCase{ "VykToRzEscapingAll", Pair::VykToRz, { "-e" }, {} },
             BatchCase{ "VykToRzAskingForEscapes", Pair::VykToRz, {}, { "-e" } },
             BatchCase{ "SzToVyk", Pair::SzToVyk, {}, {} },
             BatchCase{ "SzWithWindowToVyk", Pair::SzToVyk, { "-w", "4096" }, {} },
             BatchCase{ "SzEscapingAllToVyk", Pair::SzToVyk, { "-e" }, {} },
             BatchCase{ "SzToVykCrc16", Pair::SzToVyk, {}, { "-16" } },
             BatchCase{ "VykToVyk", Pair::VykToVyk, {}, {} },
             BatchCase{ "VykToVyk8kBlocks", Pair::VykToVyk, { "-8" }, {} },
             BatchCase{ "VykToVykCrc16", Pair::VykToVyk, { "-16" }, { "-16" } } };
}

inline std::string BatchCaseName( const ::testing::TestParamInfo<BatchCase> & info ) { return info.param.label; }

inline void ExpectTheBatchArrivesIntact( const BatchCase & c, const VykProgram & vyk )
{
    if ( c.pair != Pair::VykToVyk && !LrzszInstalled() )
        GTEST_SKIP() << "lrzsz is not installed";
    TempDir from;
    TempDir to;
    std::vector<std::string> paths;
    for ( const SampleFile & f : SampleBatch() )
    {
        WriteFile( from.file( f.name ), f.content );
        paths.push_back( from.file( f.name ) );
    }
    const TransferResult r = RunTransfer( Between( c.pair, paths, c, to.path(), vyk ) );
    EXPECT_EQ( r.senderExit, 0 ) << r.run.err;
    EXPECT_EQ( r.receiverExit, 0 ) << r.run.err;
    for ( const SampleFile & f : SampleBatch() )
    {
        const std::string stored = to.file( c.pair == Pair::VykToRz ? f.name : f.storedAs );
        ASSERT_TRUE( FileExists( stored ) ) << stored << "\n" << r.run.err;
        EXPECT_TRUE( ReadFile( stored ) == f.content ) << stored;
    }
}

struct NoisyCase
{
    Pair pair;
    unsigned seed; // the relay's: the same faults at the same places on every run
};

inline std::vector<NoisyCase> NoisyCases()
{
    return { NoisyCase{ Pair::VykToRz, 1 }, NoisyCase{ Pair::VykToRz, 2 },  NoisyCase{ Pair::SzToVyk, 1 },
             NoisyCase{ Pair::SzToVyk, 2 }, NoisyCase{ Pair::VykToVyk, 1 }, NoisyCase{ Pair::VykToVyk, 2 } };
}

inline std::string NoisyCaseName( const ::testing::TestParamInfo<NoisyCase> & info )
{
    const Pair p = info.param.pair;
    return std::string( p == Pair::VykToRz       ? "VykToRz"
                            : p == Pair::SzToVyk ? "SzToVyk"
                                                 : "VykToVyk" ) +
        "Seed" + std::to_string( info.param.seed );
}

// One byte in 10,000 damaged in each direction: flipped, dropped, inserted, XON/XOFF, stalls.
// A fast sender has hundreds of KB on the way when the receiver asks it to go back; the
// transfer still ends with the whole file in one run.
inline void ExpectTheNoisyLineTransferEndsIntact( const NoisyCase & c, const VykProgram & vyk )
{
    if ( c.pair != Pair::VykToVyk && !LrzszInstalled() )
        GTEST_SKIP() << "lrzsz is not installed";
    TempDir from;
    TempDir to;
    const std::string content = RandomBytes( 1200000, 21 );
    WriteFile( from.file( "noisy.bin" ), content );
    const std::string stored = to.file( c.pair == Pair::VykToRz ? "noisy.bin" : "NOISY.BIN" );
    Transfer t = Between( c.pair, { from.file( "noisy.bin" ) }, {}, to.path(), vyk );
    t.timeoutSeconds = 240;
    t.relayOptions = { "--error-rate", "10000", "--seed", std::to_string( c.seed ) };
    const TransferResult r = RunTransfer( t );
    EXPECT_FALSE( r.run.timedOut );
    EXPECT_EQ( r.senderExit, 0 ) << r.run.err;
    EXPECT_EQ( r.receiverExit, 0 ) << r.run.err;
    ASSERT_TRUE( FileExists( stored ) );
    EXPECT_TRUE( ReadFile( stored ) == content ) << "the received file differs";
}

enum class Line
{
    Plain,
    DeepNoisy
};

struct RecoveryCase
{
    Pair pair;
    Line line;
};

inline void PrintTo( const RecoveryCase & c, std::ostream * os )
{
    *os << ( c.pair == Pair::SzToVyk ? "sz -> vyk" : "vyk -> vyk" ) << ( c.line == Line::DeepNoisy ? ", deep noisy line" : "" );
}

inline std::vector<RecoveryCase> RecoveryCases()
{
    return { RecoveryCase{ Pair::SzToVyk, Line::Plain }, RecoveryCase{ Pair::VykToVyk, Line::Plain },
             RecoveryCase{ Pair::SzToVyk, Line::DeepNoisy }, RecoveryCase{ Pair::VykToVyk, Line::DeepNoisy } };
}

inline std::string RecoveryCaseName( const ::testing::TestParamInfo<RecoveryCase> & info )
{
    return std::string( info.param.pair == Pair::SzToVyk ? "SzToVyk" : "VykToVyk" ) +
        ( info.param.line == Line::DeepNoisy ? "OnADeepNoisyLine" : "" );
}

// The line dies half-way; the second run, on the same kind of line, resumes from the partial
// copy and ends with the whole file, sending only the rest. A new copy instead of a resumed one
// would be stored as RESUME.BI1, next to the partial one.
inline void ExpectAnInterruptedTransferToResume( const RecoveryCase & c, const VykProgram & vyk )
{
    if ( c.pair != Pair::VykToVyk && !LrzszInstalled() )
        GTEST_SKIP() << "lrzsz is not installed";
    const bool deep = c.line == Line::DeepNoisy;
    TempDir from;
    TempDir to;
    const std::string content = RandomBytes( deep ? 2 << 20 : 600000, 11 );
    WriteFile( from.file( "resume.bin" ), content );
    SetTime( from.file( "resume.bin" ), 3 );
    Transfer t = Between( c.pair, { from.file( "resume.bin" ) }, {}, to.path(), vyk );
    t.receiver.insert( t.receiver.end() - 1, "-lz" + vyk.path( to.file( "vyk.log" ) ) );
    t.relayOptions = deep ? DeepNoisyLineOptions( 7 ) : std::vector<std::string>{};
    t.relayOptions.insert( t.relayOptions.end(), { "--cut-after", std::to_string( content.size() / 2 ) } );
    if ( deep )
        t.timeoutSeconds = 150;
    const TransferResult cut = RunTransfer( t );
    EXPECT_NE( cut.receiverExit, 0 );
    EXPECT_NE( cut.senderExit, 0 );
    ASSERT_TRUE( FileExists( to.file( "RESUME.BIN" ) ) ) << cut.run.err;
    const std::uintmax_t partial = std::filesystem::file_size( to.file( "RESUME.BIN" ) );
    EXPECT_GT( partial, 0u );
    EXPECT_LT( partial, content.size() );
    EXPECT_TRUE( ReadFile( to.file( "RESUME.BIN" ) ) == content.substr( 0, partial ) ) << "the partial copy differs";

    t.relayOptions = deep ? DeepNoisyLineOptions( 8 ) : std::vector<std::string>{};
    const TransferResult resumed = RunTransfer( t );
    EXPECT_EQ( resumed.receiverExit, 0 ) << resumed.run.err;
    EXPECT_TRUE( ReadFile( to.file( "RESUME.BIN" ) ) == content );
    EXPECT_FALSE( FileExists( to.file( "RESUME.BI1" ) ) );
    const std::string log = ReadFile( to.file( "vyk.log" ) );
    const std::string resumedPart = std::to_string( content.size() - partial ) + "/" + std::to_string( content.size() ) +
        " bytes, ";
    EXPECT_NE( log.find( resumedPart ), std::string::npos ) << log;
    EXPECT_EQ( log.front(), 'L' ) << log;
}

} // namespace vyk::test
