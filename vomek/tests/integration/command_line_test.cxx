#include "run_program.hxx"

#include <gtest/gtest.h>

TEST( CommandLine, RunsTheBinary )
{
    auto r = RunProgram( { { VOMEK_BINARY } } );
    EXPECT_FALSE( r.timedOut );
}
