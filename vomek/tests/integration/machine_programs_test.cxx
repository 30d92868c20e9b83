// The emulated PC as programs meet it: BIOS services, stubs and hooked vectors, the built-in
// routines, and the -j validator. The NASM fixtures check themselves: HLT (exit 0) means passed.

#include "run_program.hxx"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace
{
ProgramResult RunFixture( const std::string & fixture, const std::vector<std::string> & options, std::string * log = nullptr,
                          const std::string & argument = {}, const std::string & input = {},
                          const std::vector<std::string> & env = {} )
{
    TempDir root;
    CopyFile( std::string( DOS_FIXTURE_DIR ) + "/" + fixture, root.file( fixture ) );
    ProgramRun run;
    run.args = { VOMEK_BINARY, "-r:." };
    run.args.insert( run.args.end(), options.begin(), options.end() );
    run.args.push_back( fixture );
    if ( !argument.empty() )
        run.args.push_back( argument );
    run.input = input;
    run.env = env;
    run.workingDir = root.path();
    run.timeoutSeconds = 30;
    ProgramResult result = RunProgram( run );
    if ( log && FileExists( root.file( "vomek.log" ) ) )
        *log = ReadFile( root.file( "vomek.log" ) );
    return result;
}
} // namespace

TEST( MachinePrograms, BiosServicesLayoutAndHookedVectors )
{
    std::string log;
    ProgramResult r = RunFixture( "LD_BIOS.COM", { "-t" }, &log );
    EXPECT_EQ( r.exitCode, 0 ) << r.out;
    EXPECT_NE( log.find( "UNHANDLED pc interrupt: 15 == 0xf, ah: 18 == 0x12, al: 52 == 0x34\n" ), std::string::npos );
    EXPECT_NE( log.find( "int 11 ip 0064 ah 00 al 00 bx 0000 cx 0000 dx 0000 " ), std::string::npos )
        << "the trace line of each call, IP on the stub";
    EXPECT_NE( log.find( "Interrupt usage by the app:\n  int     ah       calls    name\n" ), std::string::npos );
    EXPECT_NE( log.find( "   11                  2    bios equipment determination\n" ), std::string::npos );
    EXPECT_NE( log.find( "   1a     00           1    read real time clock\n" ), std::string::npos );
}

// DOS points vectors 01h, 03h and 04h at an IRET: the program goes on with its flags as they
// were, single-stepping included, unless it set a handler of its own.
TEST( MachinePrograms, Int1Int3AndIntoReturnAsDosDefaultHandlersDo )
{
    std::string log;
    ProgramResult r = RunFixture( "DBG_INTS.COM", { "-t" }, &log );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( r.exitCode, 0 ) << "failed check " << r.exitCode << ": " << r.out;
    for ( const char * traced : { "    interrupt 03 returns to ", "    interrupt 04 returns to " } )
        EXPECT_NE( log.find( traced ), std::string::npos ) << traced;
    const std::string step = "    interrupt 01 returns to ";
    size_t steps = 0;
    for ( size_t at = log.find( step ); std::string::npos != at; at = log.find( step, at + 1 ) )
        steps++;
    EXPECT_GE( steps, 4u ) << "INT 1, then a trap after each stepped instruction";
}

TEST( MachinePrograms, BuiltinLineInputRoutines )
{
    ProgramResult r = RunFixture( "LD_ROUT.COM", {} );
    EXPECT_EQ( r.exitCode, 0 ) << r.out;
}

TEST( MachinePrograms, BuiltinKeyRoutinesTakeKeysFromTheBiosBuffer )
{
    ProgramResult r = RunFixture( "LD_KEYS.COM", {} );
    EXPECT_EQ( r.exitCode, 0 ) << r.out;
}

TEST( MachinePrograms, ValidatorAcceptsAGoodProgram )
{
    for ( const char * fixture : { "LD_PSP.COM", "LD_RELOC.EXE" } )
    {
        ProgramResult r = RunFixture( fixture, { "-j" } );
        EXPECT_EQ( r.out.find( "ERROR" ), std::string::npos ) << fixture << ": " << r.out;
    }
    ProgramResult r = RunFixture( "LD_RELOC.EXE", { "-j" } );
    EXPECT_EQ( r.exitCode, 0 ) << r.out;
}

TEST( MachinePrograms, ValidatorStopsAStackOutsideTheProgram )
{
    ProgramResult r = RunFixture( "LD_BADSTK.COM", { "-j" } );
    EXPECT_EQ( r.exitCode, 1 );
    EXPECT_NE( r.err.find( "ERROR: stack pointer isn't in the app's memory\n" ), std::string::npos ) << r.err;
    EXPECT_EQ( RunFixture( "LD_BADSTK.COM", {} ).exitCode, 0 ) << "without -j nobody looks";
}

TEST( MachinePrograms, ValidatorStopsCodeOutsideTheProgram )
{
    ProgramResult r = RunFixture( "LD_BADIP.COM", { "-j" } );
    EXPECT_EQ( r.exitCode, 1 );
    EXPECT_NE( r.err.find( "vomekCodeLo 0600, vomekCodeHi 0fff, curCode d0000\n  cs d000, ip 0000\n" ), std::string::npos )
        << r.err;
    EXPECT_NE( r.err.find( "ERROR: instruction pointer isn't in the OS or the app's memory\n" ), std::string::npos );
}

TEST( MachinePrograms, DosMemoryFunctionsAndTheMCBChain )
{
    ProgramResult r = RunFixture( "MEM_ARENA.COM", {} );
    EXPECT_EQ( r.exitCode, 0 ) << r.out;
    EXPECT_EQ( RunFixture( "MEM_ARENA.COM", { "-f" } ).exitCode, 0 ) << "fill patterns change no result";
}

// The tick count moves on while a program polls it, from the thread that advances it and, with
// one thread (OS=TEPLA), from the main loop's own clock reads.
TEST( MachinePrograms, TheTickCountMovesOnWhileAProgramPollsIt )
{
    for ( const std::vector<std::string> & env : { std::vector<std::string> {}, { "OS=TEPLA" } } )
    {
        ProgramResult r = RunFixture( "TICK_POLL.COM", {}, nullptr, {}, {}, env );
        ASSERT_FALSE( r.timedOut ) << env.size();
        EXPECT_EQ( 3, r.exitCode ) << env.size() << ": " << r.out;
    }
}

// HLT sleeps until the next interrupt only where one can come to the program: interrupts
// enabled and a hardware vector of its own. Elsewhere it stops the machine.
// With a clock rate the time a program waits in HLT counts as cycles, as on a PC: five ticks of
// waiting at 1 MHz are at least four tick periods, some 220,000 cycles, although the program
// itself runs only a few hundred. The throttle then has no lost time to make up for.
TEST( MachinePrograms, TimeWaitedInHltCountsAsCyclesOfTheClockRate )
{
    ProgramResult r = RunFixture( "HLT_WAIT.COM", { "-p", "-s:1000000" }, nullptr, "t" );
    ASSERT_FALSE( r.timedOut );
    EXPECT_EQ( 5, r.exitCode ) << r.out;
    const std::string label = "\n8086 cycles:";
    size_t at = r.out.find( label );
    ASSERT_NE( std::string::npos, at ) << r.out;
    std::string digits;
    for ( size_t i = at + label.size(); i < r.out.size() && '\n' != r.out[ i ]; i++ )
        if ( isdigit( (unsigned char) r.out[ i ] ) )
            digits += r.out[ i ];
    ASSERT_FALSE( digits.empty() ) << r.out;
    EXPECT_GE( std::stoull( digits ), 200000u ) << r.out;
}

TEST( MachinePrograms, HltWaitsForAnInterruptOnlyWithAHookedVectorAndInterruptsEnabled )
{
    struct Case
    {
        const char * argument;
        const char * input;
        int exitCode;
        const char * what;
    };
    const Case cases[] = {
        { "t", "", 5, "ticks reach the program through int 8 and then int 1Ch while it sits in HLT" },
        { "k", "A", 'A', "a redirected key reaches a hooked int 9 while the program sits in HLT" },
        { "c", "", 0, "HLT with interrupts disabled ends the run" },
        { "n", "", 0, "HLT without a hooked vector ends the run" },
        { "k", "", 1, "waiting in HLT for a key that no input and no terminal can give ends the run" },
    };
    for ( const Case & c : cases )
    {
        ProgramResult r = RunFixture( "HLT_WAIT.COM", {}, nullptr, c.argument, c.input );
        ASSERT_FALSE( r.timedOut ) << c.what;
        EXPECT_EQ( c.exitCode, r.exitCode ) << c.what << ": " << r.out;
    }
}

// The processor of --cpu as a DOS program meets it. CPU286.COM's checksum (0A60h) was worked out
// from the instructions' documented results, apart from the emulator; on an 8086 the program's
// first 80186 instruction, C1h, is RET, which ends it through INT 20h before it prints.
TEST( MachinePrograms, TheProcessorOfTheCpuOptionRunsTheProgramsMeantForIt )
{
    struct Case
    {
        const char * fixture;
        const char * cpu; // the option, or none for the default
        const char * out;
    };
    const Case cases[] = {
        { "CPU286.COM", "--cpu=80286", "0A60\r\n" },
        { "CPU286.COM", "--cpu=8086", "" },
        { "CPU286.COM", nullptr, "" },
        { "CPUKIND.COM", "--cpu=80286", "80286\r\n" },
        { "CPUKIND.COM", "--cpu=8086", "8086\r\n" },
        { "CPUKIND.COM", nullptr, "8086\r\n" },
        { "A20WRAP.COM", "--cpu=80286",
          "at start: 00 wraps\r\n92h on: 02 no wrap\r\n92h off: 00 wraps\r\n8042 on: DF no wrap\r\n8042 off: DD wraps\r\n" },
    };
    for ( const Case & c : cases )
    {
        ProgramResult r = RunFixture( c.fixture, c.cpu ? std::vector<std::string> { c.cpu } : std::vector<std::string> {} );
        const std::string what = std::string( c.fixture ) + " " + ( c.cpu ? c.cpu : "(default)" );
        ASSERT_FALSE( r.timedOut ) << what;
        EXPECT_EQ( 0, r.exitCode ) << what << ": " << r.err;
        EXPECT_EQ( c.out, r.out ) << what;
    }
}

// An 8086 has no A20 gate: whatever the ports are told, FFFF:0010 is 0000:0000.
TEST( MachinePrograms, An8086AlwaysWrapsAtOneMegabyte )
{
    for ( const std::vector<std::string> & options : { std::vector<std::string> {}, { "--cpu=8086" } } )
    {
        ProgramResult r = RunFixture( "A20WRAP.COM", options );
        ASSERT_FALSE( r.timedOut );
        EXPECT_EQ( 0, r.exitCode ) << r.err;
        size_t lines = 0;
        for ( size_t at = r.out.find( " wraps\r\n" ); std::string::npos != at; at = r.out.find( " wraps\r\n", at + 1 ) )
            lines++;
        EXPECT_EQ( 5u, lines ) << r.out;
        EXPECT_EQ( std::string::npos, r.out.find( "no wrap" ) ) << r.out;
    }
}

// The instruction trace decodes as the processor does: C1h is a shift on an 80286 and RET on an 8086.
TEST( MachinePrograms, TheInstructionTraceDisassemblesForTheProcessor )
{
    struct Case
    {
        const char * cpu;
        std::vector<const char *> lines; // parts of trace lines, in the order the program runs them
    };
    const Case cases[] = {
        { "--cpu=80286",
          { "sal    ax, 03h ; 3", "push   beefh ; 3", "imul   ax, cx, 0003h ; 3", "enter  0008h, 00h ; 4", "leave ; 1",
            "pusha ; 1", "popa ; 1", "bound  ax, word ptr [", "insb ; 1", "outsb ; 1", "smsw   ax ; 3" } },
        { "--cpu=8086", { "ret ; 1", "int    20h ; 2" } },
    };
    for ( const Case & c : cases )
    {
        std::string log;
        ProgramResult r = RunFixture( "CPU286.COM", { "-t", "-i", c.cpu }, &log );
        ASSERT_FALSE( r.timedOut ) << c.cpu;
        EXPECT_EQ( 0, r.exitCode ) << c.cpu;
        size_t at = 0;
        for ( const char * line : c.lines )
        {
            at = log.find( line, at );
            ASSERT_NE( std::string::npos, at ) << c.cpu << ": " << line;
        }
    }
}
