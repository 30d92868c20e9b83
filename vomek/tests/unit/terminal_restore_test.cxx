#include "host/terminal_restore.hxx"

#include <gtest/gtest.h>

namespace
{
TEST( TerminalRestore, WritesTheRememberedBytesOnce )
{
    RememberOutputRestoreBytes( "\x1b[?1049l" );
    ::testing::internal::CaptureStdout();
    RestoreTerminalNow();
    RestoreTerminalNow();
    EXPECT_EQ( "\x1b[?1049l", ::testing::internal::GetCapturedStdout() );
}

TEST( TerminalRestore, ForgottenBytesAreNotWritten )
{
    RememberOutputRestoreBytes( "\x1b[?25h" );
    ForgetOutputRestoreBytes();
    ::testing::internal::CaptureStdout();
    RestoreTerminalNow();
    EXPECT_EQ( "", ::testing::internal::GetCapturedStdout() );
}

TEST( TerminalRestore, OverlongBytesAreCutNotOverrun )
{
    std::string longSequence( 500, 'x' );
    RememberOutputRestoreBytes( longSequence.c_str() );
    ::testing::internal::CaptureStdout();
    RestoreTerminalNow();
    EXPECT_EQ( std::string( 127, 'x' ), ::testing::internal::GetCapturedStdout() );
}
} // namespace
