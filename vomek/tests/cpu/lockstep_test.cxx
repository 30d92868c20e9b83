// The execution path against the reference loop, whole machine compared after every budget:
// on random code from random states and on real DOS programs, among them self-unpacking ones.

#include "dos_image.hxx"
#include "lockstep.hxx"

#include "host/moxtrace.hxx"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

namespace
{
const std::string ProgramFolder = std::string( SHARED_DATA_DIR ) + "/dosprogs";
} // namespace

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
    static constexpr uint8_t counts[] = { 0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 128, 254, 255 };
    std::vector<uint8_t> code;
    auto byte = [ & ] { return static_cast<uint8_t>( random() ); };
    // A ModR/M byte with `reg`, half of them memory operands, with their displacement.
    auto modrm = [ & ]( uint8_t reg ) {
        uint8_t mod = 0 == random() % 2 ? 3 : static_cast<uint8_t>( random() % 3 );
        uint8_t rm = static_cast<uint8_t>( random() % 8 );
        code.push_back( static_cast<uint8_t>( mod << 6 | reg << 3 | rm ) );
        unsigned displacement = 1 == mod ? 1 : 2 == mod || ( 0 == mod && 6 == rm ) ? 2 : 0;
        for ( unsigned i = 0; i < displacement; i++ )
            code.push_back( byte() );
    };
    while ( code.size() < length )
    {
        switch ( random() % 12 )
        {
            case 0:
                code.insert( code.end(), { 0xB1, 0 == random() % 3 ? byte() : counts[ random() % std::size( counts ) ] } );
                break;
            case 1:
            case 2:
            case 3:
                if ( 0 == random() % 2 ) // the count right before, where nothing can overwrite the flags
                    code.insert( code.end(), { 0xB1, counts[ random() % std::size( counts ) ] } );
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

namespace
{
// Random code with far calls, jumps and returns, interrupts and IRETs among random bytes, in a
// window that every far pointer points into: the vectors (some at host-trap stubs, a few at
// 0000:0000), a table of far pointers at DS:0000 for the indirect forms, and the words on the
// stack for the returns. The code segment is sometimes named another way for the same bytes.
class TransferMachine
{
public:
    explicit TransferMachine( std::mt19937 & random ) : random_( random ) {}

    void make()
    {
        RandomMachine( random_ );
        cpu.cs = static_cast<uint16_t>( 0x0200 + random_() % 0xE000 );
        cpu.ip = static_cast<uint16_t>( random_() );
        base_ = cpu.ip;
        vectors_.clear();
        for ( uint32_t at = 0; at < Window; at += Slot )
        {
            uint32_t length = piece( at );
            for ( uint32_t i = length; i < Slot; i++ )
                put( at + i, { 0x90 } );
        }
        cpu.ip = target_offset();
        for ( uint16_t n = 0; n < 0x40; n++ )
        {
            // The stubs' host trap, as the machine has them: INT 69h, n, RETF 2.
            const uint8_t stub[] = { 0xCD, 0x69, static_cast<uint8_t>( n ), 0xCA, 0x02, 0x00 };
            std::copy( stub, stub + sizeof stub, i8086::flat_address( StubSegment, static_cast<uint16_t>( n * 8 ) ) );
        }
        for ( uint16_t n = 0; n < 0x100; n++ )
        {
            uint32_t pick = random_() % 64; // 0: 0000:0000
            uint16_t offset = 0, segment = 0;
            if ( pick >= 16 )
                far_target( segment, offset );
            else if ( pick > 0 )
                offset = static_cast<uint16_t>( ( n % 0x40 ) * 8 ), segment = StubSegment;
            i8086::setmword( 0, static_cast<uint16_t>( n * 4 ), offset );
            i8086::setmword( 0, static_cast<uint16_t>( n * 4 + 2 ), segment );
        }
        cpu.ds = static_cast<uint16_t>( 0x0100 + random_() % 0x100 ); // below the code
        for ( uint16_t at = 0; at < PointerTable; at += 4 )
        {
            uint16_t segment, offset;
            far_target( segment, offset );
            i8086::setmword( cpu.ds, at, offset );
            i8086::setmword( cpu.ds, static_cast<uint16_t>( at + 2 ), segment );
        }
        // Mostly an even SP with return frames above it; now and then an odd one, one about to
        // wrap at the end of the segment, one in the code, or one in the vector table.
        cpu.ss = static_cast<uint16_t>( 0x0400 + random_() % 0x1000 );
        cpu.sp = static_cast<uint16_t>( 0x100 + ( random_() % 0x7000 ) * 2 );
        switch ( random_() % 16 )
        {
            case 0: cpu.sp = static_cast<uint16_t>( random_() | 1 ); break;
            case 1: cpu.sp = static_cast<uint16_t>( random_() % 8 ); break;
            case 2:
            case 3:
                cpu.ss = cpu.cs;
                cpu.sp = static_cast<uint16_t>( ( target_offset() + random_() % Slot ) & ~1u );
                break;
            case 4: // the interrupt frame lands on a vector the code uses
                cpu.ss = 0;
                cpu.sp = static_cast<uint16_t>(
                    vectors_.empty() ? 0x100 : vectors_[ random_() % vectors_.size() ] * 4 + 2 + ( random_() % 4 ) * 2 );
                break;
            default: break;
        }
        for ( uint16_t i = 0; i < 96; i += 6 )
        {
            uint16_t segment, offset;
            far_target( segment, offset );
            uint16_t flags = static_cast<uint16_t>( random_() & ( 0 == random_() % 8 ? 0xFFFF : 0xFEFF ) ); // TF now and then
            i8086::setmword( cpu.ss, static_cast<uint16_t>( cpu.sp + i ), offset );
            i8086::setmword( cpu.ss, static_cast<uint16_t>( cpu.sp + i + 2 ), segment );
            i8086::setmword( cpu.ss, static_cast<uint16_t>( cpu.sp + i + 4 ), flags );
        }
        cpu.bx = static_cast<uint16_t>( ( random_() % ( PointerTable / 4 ) ) * 4 );
    }

    // A host that serves the trap by the registers alone: it sets the carry, changes a register
    // or a segment register, moves CS:IP, ends the run or writes into the code after the trap.
    static void serve( uint8_t )
    {
        switch ( cpu.dx % 8 )
        {
            case 0: cpu.set_carry( !cpu.get_carry() ); break;
            case 1: cpu.ax = static_cast<uint16_t>( cpu.ax * 3 + 1 ); break;
            case 2: cpu.es = cpu.ax, cpu.ds = cpu.si; break;
            case 3: cpu.ip = cpu.ax; break;
            case 4: cpu.end_emulation(); break;
            case 5: i8086::setmbyte( cpu.cs, static_cast<uint16_t>( cpu.ip + 3 ), 0xCB ); break; // RETF 2 becomes RETF
            case 6: cpu.ss = static_cast<uint16_t>( cpu.ss + 1 ); break;
            default: break;
        }
        cpu.dx = static_cast<uint16_t>( cpu.dx + 3 );
    }

private:
    static constexpr uint32_t Window = 1024;
    static constexpr uint32_t Slot = 16;
    static constexpr uint16_t StubSegment = 0x00C0;
    static constexpr uint16_t PointerTable = 0x80;

    // The start of a piece: pieces begin every Slot bytes.
    uint16_t target_offset() { return static_cast<uint16_t>( base_ + ( random_() % ( Window / Slot ) ) * Slot ); }

    // A far pointer into the window, as CS names it or as a neighbouring segment does.
    void far_target( uint16_t & segment, uint16_t & offset )
    {
        offset = target_offset();
        segment = cpu.cs;
        if ( 0 == random_() % 4 && offset >= 0x20 )
        {
            segment = static_cast<uint16_t>( cpu.cs + 1 );
            offset = static_cast<uint16_t>( offset - 0x10 );
        }
    }

    void put( uint32_t at, std::initializer_list<uint8_t> bytes )
    {
        for ( uint8_t b : bytes )
            i8086::setmbyte( cpu.cs, static_cast<uint16_t>( base_ + at++ ), b );
    }

    // Writes one piece of code at `at`; returns its length.
    uint32_t piece( uint32_t at )
    {
        auto lo = []( uint16_t w ) { return static_cast<uint8_t>( w ); };
        auto hi = []( uint16_t w ) { return static_cast<uint8_t>( w >> 8 ); };
        uint16_t segment, offset;
        far_target( segment, offset );
        uint16_t pointer = static_cast<uint16_t>( ( random_() % ( PointerTable / 4 ) ) * 4 );
        uint8_t n = static_cast<uint8_t>( random_() );
        switch ( random_() % 16 )
        {
            case 0: put( at, { 0x9A, lo( offset ), hi( offset ), lo( segment ), hi( segment ) } ); return 5;
            case 1: put( at, { 0xEA, lo( offset ), hi( offset ), lo( segment ), hi( segment ) } ); return 5;
            case 2: put( at, { 0xFF, 0x1E, lo( pointer ), hi( pointer ) } ); return 4;               // call far [pointer]
            case 3: put( at, { 0xFF, 0x2E, lo( pointer ), hi( pointer ) } ); return 4;               // jmp far [pointer]
            case 4: put( at, { 0xFF, static_cast<uint8_t>( 0 == n % 2 ? 0x1F : 0x2F ) } ); return 2; // [bx]
            case 5: put( at, { static_cast<uint8_t>( 0xC8 + n % 4 ), static_cast<uint8_t>( n % 7 ), 0 } ); return n % 2 ? 1 : 3;
            case 6:
                n = 0 == n % 4 ? 0x69 : n;
                vectors_.push_back( n );
                put( at, { 0xCD, n } );
                return 2;
            case 7: put( at, { 0xCC } ); return 1;
            case 8:
                put( at, { 0xB0, 0x7F, static_cast<uint8_t>( n % 2 ? 0x04 : 0x0C ), 0x01, 0xCE } );
                return 5; // OF or not; INTO
            case 9: put( at, { 0xCF } ); return 1;
            case 13: put( at, { 0x26, 0x88, 0x07, 0xAB } ); return 4; // mov es:[bx], al; stosw
            case 10:                                                  // a far return frame pushed, then RETF
                put( at, { 0xB8, lo( segment ), hi( segment ), 0x50, 0xB8, lo( offset ), hi( offset ), 0x50, 0xCB } );
                return 9;
            case 11: // an interrupt return frame, then IRET
                put( at, { 0x9C, 0xB8, lo( segment ), hi( segment ), 0x50, 0xB8, lo( offset ), hi( offset ), 0x50, 0xCF } );
                return 10;
            default:
            {
                uint32_t length = 1 + random_() % 6;
                for ( uint32_t i = 0; i < length; i++ )
                    put( at + i, { static_cast<uint8_t>( random_() ) } );
                return length;
            }
        }
    }

    std::mt19937 & random_;
    uint16_t base_ = 0;
    std::vector<uint8_t> vectors_; // of the INT n pieces
};
} // namespace

TEST( LockstepRun, RandomTransfersAgreeWithTheReference )
{
    std::mt19937 random( 286 );
    TransferMachine machine( random );
    const uint8_t covered[] = { 0x9A, 0xEA, 0xFF, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF };
    uint64_t before[ sizeof covered ];
    cpu.settle_opcode_counts();
    for ( size_t i = 0; i < sizeof covered; i++ )
        before[ i ] = opcode_usage[ covered[ i ] ];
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
    cpu.settle_opcode_counts();
    for ( size_t i = 0; i < sizeof covered; i++ )
        EXPECT_GT( opcode_usage[ covered[ i ] ] - before[ i ], 200u ) << "opcode " << static_cast<int>( covered[ i ] );
}

// Small programs at 1000:0100, with DS = ES = CS; a divide error goes to a HLT at 1000:0200.
struct CodeCase
{
    const char * name;
    std::vector<uint8_t> code;
    uint16_t ax; // AX when the code halts
};

class CodeAgrees : public testing::TestWithParam<CodeCase>
{};

TEST_P( CodeAgrees, WithTheReference )
{
    ResetMachine();
    cpu.ds = cpu.es = cpu.cs;
    LoadCode( GetParam().code );
    i8086::setmword( 0, 0, 0x0200 );
    i8086::setmword( 0, 2, cpu.cs );
    *i8086::flat_address( cpu.cs, 0x0200 ) = 0xF4;
    std::mt19937 random( 6502 );
    // Short budgets end inside blocks; the main loop's run whole ones.
    LockstepResult r = RunLockstep( 100, [ & ] { return 0 == random() % 2 ? 1 + random() % 30 : 2000; } );
    EXPECT_EQ( "", r.difference );
    EXPECT_TRUE( r.ended );
    EXPECT_EQ( GetParam().ax, cpu.ax );
}

std::string CodeCaseName( const testing::TestParamInfo<CodeCase> & param ) { return param.param.name; }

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

// Code from pieces at offsets from the start, HLTs in between.
std::vector<uint8_t> Layout( std::initializer_list<std::pair<uint16_t, std::vector<uint8_t>>> pieces )
{
    std::vector<uint8_t> code;
    for ( const auto & [ at, bytes ] : pieces )
    {
        code.resize( at, 0xF4 );
        code.insert( code.end(), bytes.begin(), bytes.end() );
    }
    code.resize( code.size() + 0x20, 0xF4 );
    return code;
}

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

TEST_P( RealProgram, AgreesWithTheReference )
{
    std::string path = ProgramFolder + "/" + GetParam();
    if ( !std::filesystem::exists( path ) )
        GTEST_SKIP() << "no " << path;
    ASSERT_TRUE( LoadDosImage( path ) );
    g_host.on_syscall = PlayMinimalDos;
    std::mt19937 random( 4711 );
    // Mostly the main loop's batches, some short ones that end inside loops.
    LockstepResult r = RunLockstep( 3000, [ & ] { return 0 == random() % 4 ? 1 + random() % 64 : 2000; } );
    EXPECT_EQ( "", r.difference );
    EXPECT_GT( r.instructions, 1000u );
    RecordProperty( "instructions", std::to_string( r.instructions ) );
}

std::string ProgramTestName( const testing::TestParamInfo<std::string> & info )
{
    std::string name;
    for ( char c : info.param )
        name += std::isalnum( static_cast<unsigned char>( c ) ) ? c : '_';
    return name;
}

// The EXEPACK-compressed 4.0 tools unpack themselves over their own code.
INSTANTIATE_TEST_SUITE_P( LockstepRun, RealProgram,
                          testing::Values( "msdos-4.0-tools/MASM.EXE", "msdos-4.0-tools/LINK.EXE", "msdos-4.0-tools/CL.EXE",
                                           "msdos-4.0-tools/NMAKE.EXE", "msdos-4.0-tools/EXEPACK.EXE", "msdos-2.0/MASM.EXE",
                                           "msdos-2.0/DEBUG.COM", "msdos-2.0/EDLIN.COM", "msdos-2.0/COMMAND.COM" ),
                          ProgramTestName );
