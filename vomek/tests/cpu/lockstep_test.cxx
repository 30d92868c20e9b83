// The execution path against the reference loop, whole machine compared after every budget:
// on random code from random states and on real DOS programs, among them self-unpacking ones.

#include "dos_image.hxx"
#include "lockstep.hxx"
#include "lockstep_code.hxx"

#include "host/moxtrace.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

TEST( Lockstep, DifferenceNamesWhatDiffers )
{
    ResetMachine();
    MachineState a = CaptureMachine();
    EXPECT_EQ( "", MachineDifference( a, CaptureMachine() ) );
    memory[ 0x12345 ] = 7;
    cpu.bx = 0x1234;
    opcode_usage[ 0x90 ]++;
    MachineState b = CaptureMachine();
    opcode_usage[ 0x90 ]--;
    EXPECT_EQ( "bx 1234 reference 0000; count of opcode 0090; memory 12345 07 reference 00; ", MachineDifference( b, a ) );
}

// Every run ends by its budgets, a HLT or the orderly fatal stop, and (under the sanitizers)
// without touching anything outside the emulator's arrays. Every third run is traced, so the
// disassembler sees the random bytes too.
TEST( LockstepRun, RandomCodeAgreesWithTheReference )
{
    std::mt19937 random( 1981 );
    uint64_t instructions = 0;
    int fatal_stops = 0;
    ASSERT_TRUE( tracer.Enable( "/dev/null" ) );
    for ( int run = 0; run < 900; run++ )
    {
        RandomMachine( random );
        cpu.fSyscallEnabled = 0 == run % 2;
        cpu.trace_instructions( 0 == run % 3 );
        LockstepResult r = RunLockstep( 4, [ & ] { return 1 + random() % 400; } );
        ASSERT_EQ( "", r.difference ) << "run " << run;
        instructions += r.instructions;
        fatal_stops += r.fatal_stop;
    }
    cpu.trace_instructions( false );
    tracer.Shutdown();
    EXPECT_GT( instructions, 8000u );
    EXPECT_GT( fatal_stops, 0 ); // F1h and friends do turn up
}

// Random instructions of the kinds whose flags and cycles depend on values only known when they
// run: shifts and rotates by CL (every member, register and memory operands, counts 0 to 255),
// SETMO by one, PUSHF and POPF, the decimal adjusts (AAM 0 among them) and port I/O, between
// instructions that set the flags, CL and AX to random values and short forward jumps.
std::vector<uint8_t> RandomValueDependentCode( std::mt19937 & random, size_t length )
{
    std::vector<uint8_t> code;
    auto byte = [ & ] { return static_cast<uint8_t>( random() ); };
    auto modrm = [ & ]( uint8_t reg ) { AppendModRM( code, random, reg ); };
    while ( code.size() < length )
    {
        switch ( random() % 12 )
        {
            case 0:
                code.insert( code.end(), { 0xB1, 0 == random() % 3 ? byte() : ShiftCounts[ random() % std::size( ShiftCounts ) ] } );
                break;
            case 1:
            case 2:
            case 3:
                if ( 0 == random() % 2 ) // the count right before, where nothing can overwrite the flags
                    code.insert( code.end(), { 0xB1, ShiftCounts[ random() % std::size( ShiftCounts ) ] } );
                code.push_back( static_cast<uint8_t>( 0xD2 + random() % 2 ) );
                modrm( static_cast<uint8_t>( random() % 8 ) );
                break;
            case 4:
                code.push_back( static_cast<uint8_t>( 0xD0 + random() % 2 ) );
                modrm( 0 == random() % 2 ? 6 : static_cast<uint8_t>( random() % 8 ) );
                break;
            case 5: // ADD, OR, ADC, SBB, AND, SUB, XOR or CMP of two registers
                code.insert( code.end(),
                             { static_cast<uint8_t>( ( random() % 8 ) << 3 | ( random() % 4 ) ),
                               static_cast<uint8_t>( 0xC0 | ( random() % 64 ) ) } );
                break;
            case 6:
                if ( 0 == random() % 2 )
                    code.insert( code.end(), { 0xB8, byte(), byte(), 0x50 } ); // mov ax, imm16; push ax
                code.push_back( static_cast<uint8_t>( 0x9C + random() % 2 ) );
                break;
            case 7:
            {
                static constexpr uint8_t adjusts[] = { 0x27, 0x2F, 0x37, 0x3F, 0xD4, 0xD5 };
                uint8_t op = adjusts[ random() % std::size( adjusts ) ];
                code.push_back( op );
                if ( op >= 0xD4 )
                    code.push_back( 0 == random() % 4 ? 0 : 0 == random() % 2 ? 10 : byte() );
                break;
            }
            case 8:
            {
                uint8_t op = static_cast<uint8_t>( 0 == random() % 2 ? 0xE4 + random() % 4 : 0xEC + random() % 4 );
                code.push_back( op );
                if ( op < 0xE8 )
                    code.push_back( byte() );
                break;
            }
            case 9:
                code.insert( code.end(), { static_cast<uint8_t>( 0x70 + random() % 16 ), static_cast<uint8_t>( random() % 6 ) } );
                break;
            case 10:
            {
                static constexpr uint8_t carry_ops[] = { 0xF5, 0xF8, 0xF9 }; // CMC, CLC, STC
                code.push_back( carry_ops[ random() % std::size( carry_ops ) ] );
                break;
            }
            default:
                code.insert( code.end(), { 0xB4, byte(), 0x9E } ); // mov ah, imm8; sahf
                break;
        }
    }
    return code;
}

TEST( LockstepRun, ValueDependentCodeAgreesWithTheReference )
{
    std::mt19937 random( 8086 );
    uint64_t instructions = 0;
    for ( int run = 0; run < 1000; run++ )
    {
        RandomMachine( random );
        if ( 0 == run % 2 )
            cpu.sp &= 0xFFFE;
        LoadCode( RandomValueDependentCode( random, 48 ) );
        LockstepResult r = RunLockstep( 6, [ & ] { return 0 == random() % 3 ? 2000 : 1 + random() % 400; } );
        ASSERT_EQ( "", r.difference ) << "run " << run;
        instructions += r.instructions;
    }
    EXPECT_GT( instructions, 8000u );
}

TEST( LockstepRun, RandomTransfersAgreeWithTheReference )
{
    std::mt19937 random( 286 );
    TransferMachine machine( random );
    OpcodeCounts counts;
    uint64_t instructions = 0;
    for ( int run = 0; run < 600; run++ )
    {
        machine.make();
        cpu.fSyscallEnabled = 0 != run % 4;
        g_host.on_syscall = TransferMachine::serve;
        LockstepResult r = RunLockstep( 6, [ & ] { return 1 + random() % 2000; } );
        ASSERT_EQ( "", r.difference ) << "run " << run;
        instructions += r.instructions;
    }
    EXPECT_GT( instructions, 50000u );
    counts.expect_at_least( { 0x9A, 0xEA, 0xFF, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF }, 201 );
}

// The CodeCase programs, from the reset machine on their processor.
TEST_P( CodeAgrees, WithTheReference )
{
    const CodeCase & c = GetParam();
    ResetMachine();
    cpu.set_model( c.model );
    cpu.set_a20( c.a20 );
    cpu.ds = cpu.es = cpu.cs;
    LoadCode( c.code );
    if ( CpuModel::I8086 == c.model )
    {
        i8086::setmword( 0, 0, 0x0200 );
        i8086::setmword( 0, 2, cpu.cs );
        *i8086::flat_address( cpu.cs, 0x0200 ) = 0xF4;
    }
    else
        for ( size_t i = 0; i < std::size( FaultVectors80286 ); i++ )
        {
            uint8_t vector = FaultVectors80286[ i ];
            auto handler = static_cast<uint16_t>( 0x0200 + 8 * i );
            i8086::setmword( 0, static_cast<uint16_t>( vector * 4 ), handler );
            i8086::setmword( 0, static_cast<uint16_t>( vector * 4 + 2 ), cpu.cs );
            const uint8_t code[] = { 0x58, 0xB4, vector, 0xF4 }; // pop ax; mov ah, vector; hlt
            std::copy( code, code + sizeof code, i8086::flat_address( cpu.cs, handler ) );
        }
    std::mt19937 random( 6502 );
    // Short budgets end inside blocks; the main loop's run whole ones.
    LockstepResult r = RunLockstep( 100, [ & ] { return 0 == random() % 2 ? 1 + random() % 30 : 2000; } );
    EXPECT_EQ( "", r.difference );
    EXPECT_TRUE( r.ended );
    EXPECT_EQ( c.ax, cpu.ax );
}

// Code that writes itself: a store into the next instruction, REP STOS and REP MOVS over the
// instructions after them.
INSTANTIATE_TEST_SUITE_P( SelfWriting, CodeAgrees,
                          testing::Values( CodeCase { "StoreIntoTheNextInstruction",
                                                      { 0xC6, 0x06, 0x06, 0x01, 0x05, // mov byte [0106h], 5
                                                        0xB0, 0x00,                   // mov al, 0: its immediate becomes 5
                                                        0xF4 },
                                                      0x0005 },
                                           CodeCase { "RepStosOverTheFollowingCode",
                                                      { 0xBF, 0x0A, 0x01, 0xB0, 0x90, 0xB9, 0x04, 0x00, // di = 010Ah, al = NOP, cx = 4
                                                        0xF3, 0xAA,                                     // rep stosb
                                                        0xF4, 0xF4, 0xF4, 0xF4,                         // become NOPs
                                                        0xB4, 0x07, 0xF4 },                             // mov ah, 7
                                                      0x0790 },
                                           CodeCase { "RepMovsOverTheFollowingCode",
                                                      { 0xBE, 0x11, 0x01, 0xBF, 0x0C, 0x01, 0xB9, 0x04, 0x00, // si, di, cx = 4
                                                        0xF3, 0xA4, 0x90,                                     // rep movsb
                                                        0xF4, 0xF4, 0xF4, 0xF4,         // become the next four
                                                        0xF4, 0xB8, 0x34, 0x12, 0xF4 }, // mov ax, 1234h
                                                      0x1234 } ),
                          CodeCaseName );

// Instructions that translated code hands to the reference loop, which then sees the flags of the
// instructions before them: a divide error right after a multiply (the flags it pushes are the
// product's, which nothing else in the block needs), a word of the ALU forms at offset FFFFh, an
// odd SP, a string instruction with DF set.
INSTANTIATE_TEST_SUITE_P(
    HandedOver, CodeAgrees,
    testing::Values( CodeCase { "DivideErrorAfterMul",
                                { 0xB8, 0x00, 0x80, 0xBB, 0x04, 0x00, 0x31, 0xC9, // ax = 8000h, bx = 4, cx = 0
                                  0xF7, 0xE3, 0xF7, 0xF1, 0x39, 0xC0, 0xF4 },     // mul bx; div cx; cmp ax, ax
                                0x0000 },
                     CodeCase { "IdivOverflowAfterImul",
                                { 0x31, 0xC9, 0x41, 0xB8, 0x00, 0xC0, 0xBB, 0x02, 0x00, // cx = 1, ax = C000h, bx = 2
                                  0xF7, 0xEB, 0xF7, 0xF9, 0x39, 0xC0, 0xF4 },           // imul bx; idiv cx; cmp
                                0x8000 },
                     CodeCase { "ByteDivideErrorAfterMul",
                                { 0x31, 0xC9, 0xB0, 0x80, 0xB3, 0x02,         // cx = 0, al = 80h, bl = 2
                                  0xF6, 0xE3, 0xF6, 0xF1, 0x39, 0xC0, 0xF4 }, // mul bl; div cl; cmp ax, ax
                                0x0100 },
                     CodeCase { "ByteDivideErrorAfterImul",
                                { 0x31, 0xC9, 0xB0, 0xF0, 0xB3, 0x08,         // cx = 0, al = -16, bl = 8
                                  0xF6, 0xEB, 0xF6, 0xF9, 0x39, 0xC0, 0xF4 }, // imul bl; idiv cl; cmp ax, ax
                                0xFF80 },
                     CodeCase { "AluWordAtOffsetFFFF",
                                { 0xB8, 0x11, 0x11, 0xC7, 0x06, 0x00, 0x00, 0x22, 0x22, // ax = 1111h, [0] = 2222h
                                  0xBB, 0xFF, 0xFF, 0x03, 0x07, 0xF4 },                 // bx = FFFFh; add ax, [bx]; hlt
                                0x3311 },
                     CodeCase { "PushWithOddSp",
                                { 0xBC, 0x01, 0x10, 0xB8, 0x34, 0x12, 0x3D, 0x00, 0x00, // sp = 1001h, ax = 1234h, cmp
                                  0x50, 0x58, 0xF4 },                                   // push ax; pop ax; hlt
                                0x1234 },
                     CodeCase { "LodsWithDirectionSet",
                                { 0xFD, 0xBE, 0x08, 0x01, 0x3C, 0x00, 0xAC, 0xAC, 0xF4 }, // std; si = 108h; cmp; lodsb x2
                                0x00AC } ),
    CodeCaseName );

// Far transfers: a far call whose pushes land in its own block once that block jumps to itself
// (the fifth call goes to the pushed words, which end in a HLT), interrupts through a vector of
// the program's own with IRET, INTO with and without an overflow.
INSTANTIATE_TEST_SUITE_P(
    FarTransfers, CodeAgrees,
    testing::Values( CodeCase { "FarCallStoresIntoItsOwnBlock",
                                Layout( { { 0x00, { 0x8C, 0xC8, 0x8E, 0xD0, 0xBC, 0x56, 0x01, 0xEB, 0x37 } }, // ss = cs, sp = 156h
                                          { 0x40,
                                            { 0x41, 0x83, 0xF9, 0x05, 0x74, 0x1A,   // 140h: inc cx; cmp cx, 5; je 160h
                                              0xB8, 0x34, 0x12,                     // mov ax, 1234h
                                              0x9A, 0x40, 0x01, 0x00, 0x10 } } } ), // call far 1000:0140
                                0x1234 },
                     CodeCase { "IntAndIretThroughItsOwnVector",
                                Layout( { { 0x00, { 0x31, 0xC0, 0x8E, 0xC0,                   // es = 0
                                                    0x26, 0xC7, 0x06, 0x80, 0x01, 0x20, 0x01, // vector 60h = cs:0120h
                                                    0x26, 0x8C, 0x0E, 0x82, 0x01, 0xB9, 0x05,
                                                    0x00, 0xCD, 0x60, 0xE2, 0xFC, // cx = 5: int 60h; loop
                                                    0x89, 0xD8 } },               // mov ax, bx; hlt
                                          { 0x20, { 0x43, 0xCF } } } ),           // inc bx; iret
                                0x0005 },
                     CodeCase {
                         "IntoWithAndWithoutOverflow",
                         Layout( { { 0x00, { 0x31, 0xC0, 0x8E, 0xC0,                                     // es = 0
                                             0x26, 0xC7, 0x06, 0x10, 0x00, 0x20, 0x01,                   // vector 4 = cs:0120h
                                             0x26, 0x8C, 0x0E, 0x12, 0x00, 0xB0, 0x7F, 0x04, 0x01, 0xCE, // al = 7Fh + 1: OF; into
                                             0x04, 0x01, 0xCE, 0x89, 0xD8 } }, // al + 1: no OF; into; ax = bx
                                   { 0x20, { 0x43, 0xCF } } } ),               // inc bx; iret
                         0x0001 } ),
    CodeCaseName );

// A jump back to the start of its own block, where a whole batch's budget may stop with every
// flag the last instruction set: the overflow of CMP (which the loop's ADD overwrites), the carry
// ADC reads. The loops outlast a batch.
INSTANTIATE_TEST_SUITE_P( LoopingBack, CodeAgrees,
                          testing::Values( CodeCase { "OverflowLeftAtTheStart",
                                                      { 0x31, 0xC0, 0xBE, 0x00, 0x80, 0xB9, 0xC8, 0x00, // ax = 0, si = 8000h, cx = 200
                                                        0x05, 0x01, 0x00, 0x49, 0x39, 0xF1, // add ax, 1; dec cx; cmp cx, si
                                                        0x70, 0xF8, 0xF4 },                 // jo back to the add; hlt
                                                      0x00C9 },
                                           CodeCase { "CarryReadAtTheStart",
                                                      { 0x31, 0xC0, 0xB9, 0xC8, 0x00, 0xEB, 0x00, // ax = 0 (CF = 0), cx = 200; jmp
                                                        0x15, 0x00, 0x00, 0x83, 0xC1, 0xFF,       // adc ax, 0; add cx, -1
                                                        0x75, 0xF8, 0xF4 },                       // jnz back to the adc; hlt
                                                      0x00C7 } ),
                          CodeCaseName );

// A host service writing into the code it returns to, as DOS reads and the loader do.
TEST( Lockstep, HostWritingTheCodeItReturnsTo )
{
    ResetMachine();
    cpu.cs = 0x0050; // below 1000h, where the host trap is honoured
    cpu.ip = 0;
    cpu.fSyscallEnabled = true;
    LoadCode( { 0xCD, 0x69, 0x21, 0xB0, 0x00, 0xF4 } ); // host trap; mov al, 0; hlt
    g_host.on_syscall = []( uint8_t ) { memory[ 0x504 ] = 0x2A; };
    std::mt19937 random( 8088 );
    LockstepResult r = RunLockstep( 100, [ & ] { return 1 + random() % 30; } );
    EXPECT_EQ( "", r.difference );
    EXPECT_TRUE( r.ended );
    EXPECT_EQ( 0x2A, cpu.al() );
}

// A port handler asking the CPU to stop, as a key press does: the batch ends right after the IN
// or OUT, before the next instruction, also once the blocks of the loop are joined.
TEST( Lockstep, PortHandlerAskingToStop )
{
    ResetMachine();
    LoadCode( { 0xB9, 0x06, 0x00,             // mov cx, 6
                0xE4, 0x60, 0x43, 0xE6, 0x20, // in al, 60h; inc bx; out 20h, al
                0x43, 0xE2, 0xF8, 0xF4 } );   // inc bx; loop back to the in; hlt
    g_host.on_port = []( uint16_t port ) {
        if ( 0x60 == port )
            cpu.exit_emulate_early();
    };
    LockstepResult r = RunLockstep( 100, [] { return 2000; } );
    EXPECT_EQ( "", r.difference );
    EXPECT_TRUE( r.ended );
    EXPECT_EQ( 7u, r.steps );
    EXPECT_EQ( 12, cpu.bx );
}

// A program of our own made of far transfers, interrupts and DOS calls through the stubs.
TEST( LockstepRun, FarTransferProgramAgreesWithTheReference )
{
    ASSERT_TRUE( LoadDosImage( std::string( DOS_FIXTURE_DIR ) + "/CPUFAR.COM" ) ) << "CPUFAR.COM was not built";
    int exit_code = -1;
    g_host.on_syscall = [ & ]( uint8_t interrupt ) {
        if ( 0x21 == interrupt && 0x4C == cpu.ah() )
            exit_code = cpu.al();
        PlayMinimalDos( interrupt );
    };
    std::mt19937 random( 1978 );
    LockstepResult r = RunLockstep( 3000, [ & ] { return 0 == random() % 4 ? 1 + random() % 64 : 2000; } );
    EXPECT_EQ( "", r.difference );
    EXPECT_TRUE( r.ended );
    EXPECT_EQ( 0, exit_code ) << "bits of the failed checks";
}

class RealProgram : public testing::TestWithParam<std::string>
{};

TEST_P( RealProgram, AgreesWithTheReference ) { ExpectRealProgramAgrees( GetParam(), CpuModel::I8086 ); }

// The EXEPACK-compressed 4.0 tools unpack themselves over their own code.
INSTANTIATE_TEST_SUITE_P( LockstepRun, RealProgram, testing::ValuesIn( RealPrograms ), ProgramTestName );
