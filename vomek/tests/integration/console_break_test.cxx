// The DOS console reads on redirected input: line ends, Ctrl-C bytes and the end of the input.

#include "run_program.hxx"

#include <gtest/gtest.h>

#include <string>

namespace
{
// KBD_BREAK.COM shows what 0Ah (<line>), 08h ({c}), 01h (echo and |) and 07h ((c+40h)) read;
// with a command tail it hooks int 23h with a handler that writes ! and returns.
ProgramResult RunBreak( const std::string & input, bool hookBreak )
{
    TempDir dir;
    std::vector<std::string> args { VOMEK_BINARY, "-c", DOS_FIXTURE_DIR "/KBD_BREAK.COM" };
    if ( hookBreak )
        args.push_back( "hook" );
    return RunProgram( { args, input, dir.path(), {}, 30 } );
}

TEST( ConsoleBreak, LineEndsAndControlCAsDosReadsThem )
{
    struct Case
    {
        const char * what;
        std::string input;
        bool hook;
        int exitCode;
        std::string out;
    };
    const Case cases[] = {
        { "CR LF, lone CR and lone LF are one Enter each; a hooked int 23h returns and the read runs again",
          "ab\r\n\x03"
          "cd\x03"
          "e\rf\ng\r\n",
          true, 0, "ab<ab>!{c}d|(C)e<e>f<f>g<g>" },
        { "the default int 23h ends the program",
          "ab\r\n\x03"
          "cd",
          false, 4, "ab<ab>^C" },
    };
    for ( const Case & c : cases )
    {
        ProgramResult r = RunBreak( c.input, c.hook );
        ASSERT_FALSE( r.timedOut ) << c.what;
        EXPECT_EQ( c.exitCode, r.exitCode ) << c.what;
        EXPECT_EQ( c.out, r.out ) << c.what;
    }
}

TEST( ConsoleBreak, WaitingAfterTheEndOfRedirectedInputEndsTheRun )
{
    ProgramResult r = RunBreak( "ab\r\n", true );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( 1, r.exitCode );
    EXPECT_EQ( "ab<ab>", r.out ) << "the DOS program's output alone";
    EXPECT_EQ( 0u, r.err.find( "the redirected input ended while the program waited for a key\n" ) ) << r.err;
}
} // namespace
