// vyk.exe with the line on standard input and output ("-"), which the fault relay makes a Unix
// socket: the batch, the noisy line and the crash recovery of this tree's own vyk, against lrzsz
// and vyk.exe itself.

#include "wine_vyk.hxx"

namespace vyk::test {
namespace {

class WindowsBatchTransfer : public WineTest, public ::testing::WithParamInterface<BatchCase>
{};

TEST_P( WindowsBatchTransfer, EveryFileArrivesIntact ) { ExpectTheBatchArrivesIntact( GetParam(), VykExe() ); }

INSTANTIATE_TEST_SUITE_P( Pairs, WindowsBatchTransfer, ::testing::ValuesIn( BatchCases() ), BatchCaseName );

class WindowsNoisyLine : public WineTest, public ::testing::WithParamInterface<NoisyCase>
{};

TEST_P( WindowsNoisyLine, TransfersEndIntact ) { ExpectTheNoisyLineTransferEndsIntact( GetParam(), VykExe() ); }

INSTANTIATE_TEST_SUITE_P( Pairs, WindowsNoisyLine, ::testing::ValuesIn( NoisyCases() ), NoisyCaseName );

class WindowsCrashRecovery : public WineTest, public ::testing::WithParamInterface<RecoveryCase>
{};

TEST_P( WindowsCrashRecovery, AnInterruptedTransferResumes ) { ExpectAnInterruptedTransferToResume( GetParam(), VykExe() ); }

INSTANTIATE_TEST_SUITE_P( Pairs, WindowsCrashRecovery, ::testing::ValuesIn( RecoveryCases() ), RecoveryCaseName );

class WindowsTransfer : public WineTest
{};

// The two builds together: this tree's vyk sends to vyk.exe and back.
TEST_F( WindowsTransfer, LinuxVykAndVykExeTransferBothWays )
{
    TempDir from;
    const std::string content = RandomBytes( 300000, 40 );
    WriteFile( from.file( "both.bin" ), content );
    for ( const bool toWindows : { true, false } )
    {
        TempDir to;
        Transfer t;
        t.receiveDir = to.path();
        t.sender = toWindows ? Vyk( { "sz", from.file( "both.bin" ) } )
                             : Vyk( { "sz", WindowsPath( from.file( "both.bin" ) ) }, VykExe().command );
        t.receiver = toWindows ? Vyk( { "rz" }, VykExe().command ) : Vyk( { "rz" } );
        const TransferResult r = RunTransfer( t );
        EXPECT_EQ( r.senderExit, 0 ) << toWindows << "\n" << r.run.err;
        EXPECT_EQ( r.receiverExit, 0 ) << toWindows << "\n" << r.run.err;
        EXPECT_TRUE( ReadFile( to.file( "BOTH.BIN" ) ) == content ) << toWindows;
    }
}

} // namespace
} // namespace vyk::test
