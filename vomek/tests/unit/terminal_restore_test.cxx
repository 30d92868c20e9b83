#include "host/terminal_restore.hxx"

#include <gtest/gtest.h>

namespace
{
int s_outputRuns = 0;
int s_inputRuns = 0;
std::string s_order;

void CountOutput()
{
    s_outputRuns++;
    s_order += 'o';
}

void CountInput()
{
    s_inputRuns++;
    s_order += 'i';
}

TEST( TerminalRestore, RunsTheRememberedActionsOnceScreenFirst )
{
    s_outputRuns = s_inputRuns = 0;
    s_order.clear();
    RememberInputRestore( CountInput );
    RememberOutputRestore( CountOutput );
    RestoreTerminalNow();
    RestoreTerminalNow();
    EXPECT_EQ( 1, s_outputRuns );
    EXPECT_EQ( 1, s_inputRuns );
    EXPECT_EQ( "oi", s_order );
}

TEST( TerminalRestore, ForgottenActionsDoNotRun )
{
    s_outputRuns = s_inputRuns = 0;
    RememberOutputRestore( CountOutput );
    RememberInputRestore( CountInput );
    ForgetOutputRestore();
    ForgetInputRestore();
    RestoreTerminalNow();
    EXPECT_EQ( 0, s_outputRuns );
    EXPECT_EQ( 0, s_inputRuns );
}
} // namespace
