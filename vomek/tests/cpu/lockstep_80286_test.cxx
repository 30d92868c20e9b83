// The execution path against the reference loop on the 80286: random code, random code made of
// what the 286 does otherwise than the 8086, random far transfers, small programs at the 286's
// edges, and DOS programs, with the A20 line off and on.

#include "dos_image.hxx"
#include "lockstep.hxx"
#include "lockstep_code.hxx"

#include "host/moxtrace.hxx"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace
{
uint8_t Lo( uint16_t w ) { return static_cast<uint8_t>( w ); }
uint8_t Hi( uint16_t w ) { return static_cast<uint8_t>( w >> 8 ); }

constexpr size_t FaultKinds = std::size( FaultVectors80286 );
using FaultCounts = std::array<uint64_t, FaultKinds>;

constexpr uint16_t HandlerSegment = 0x0060;
constexpr uint16_t CounterOffset = 0x0080;

// Each fault goes to a handler of its own at 0060:(10h * i) that counts itself in the word at
// 0060:(80h + 2 * i), then halts, or returns one byte past the address the fault pushed, so
// that the run goes on past the fault (into the middle of the instruction at first).
void InstallFaultHandlers( bool halting )
{
    for ( size_t i = 0; i < FaultKinds; i++ )
    {
        auto handler = static_cast<uint16_t>( 0x10 * i );
        auto counter = static_cast<uint16_t>( CounterOffset + 2 * i );
        std::vector<uint8_t> code = { 0x2E, 0xFF, 0x06, Lo( counter ), Hi( counter ) }; // inc word [cs:counter]
        if ( halting )
            code.push_back( 0xF4 );
        else // push bp; mov bp, sp; inc word [bp + 2]; pop bp; iret
            code.insert( code.end(), { 0x55, 0x89, 0xE5, 0xFF, 0x46, 0x02, 0x5D, 0xCF } );
        for ( size_t j = 0; j < code.size(); j++ )
            i8086::setmbyte( HandlerSegment, static_cast<uint16_t>( handler + j ), code[ j ] );
        i8086::setmword( HandlerSegment, counter, 0 );
        i8086::setmword( 0, static_cast<uint16_t>( FaultVectors80286[ i ] * 4 ), handler );
        i8086::setmword( 0, static_cast<uint16_t>( FaultVectors80286[ i ] * 4 + 2 ), HandlerSegment );
    }
}

void AddFaultCounts( FaultCounts & faults )
{
    for ( size_t i = 0; i < FaultKinds; i++ )
        faults[ i ] += i8086::mword( HandlerSegment, static_cast<uint16_t>( CounterOffset + 2 * i ) );
}

// RandomMachine on the 80286, with A20 on in every other run and the fault handlers in place,
// halting in every fourth run.
void Random80286Machine( std::mt19937 & random, int run )
{
    RandomMachine( random );
    cpu.set_model( CpuModel::I80286 );
    cpu.set_a20( 1 == run % 2 );
    InstallFaultHandlers( 0 == run % 4 );
}

void ExpectFaults( const FaultCounts & faults, uint64_t at_least )
{
    for ( size_t i = 0; i < FaultKinds; i++ )
        EXPECT_GE( faults[ i ], at_least ) << "faults through vector " << static_cast<int>( FaultVectors80286[ i ] );
}

// Copies code to CS:IP as the CPU fetches it: IP wraps in CS, the address at 1 MB as A20 says.
void PlaceCode( const std::vector<uint8_t> & code )
{
    for ( size_t i = 0; i < code.size(); i++ )
        i8086::setmbyte( cpu.cs, static_cast<uint16_t>( cpu.ip + i ), code[ i ] );
}
} // namespace

TEST( Lockstep80286, DifferenceNamesTheA20LineMswAndTables )
{
    ResetMachine();
    cpu.set_model( CpuModel::I80286 );
    MachineState a = CaptureMachine();
    cpu.set_a20( true );
    cpu.msw = 0xFFF8;
    cpu.gdtr_base = 0x123456;
    cpu.idtr_limit = 0x07FF;
    MachineState b = CaptureMachine();
    EXPECT_EQ( "a20 on reference off; msw fff8 reference fff0; gdtr base 123456 limit 0000 reference base 000000 limit 0000; "
               "idtr base 000000 limit 07ff reference base 000000 limit 03ff; ",
               MachineDifference( b, a ) );
    RestoreMachine( a );
    EXPECT_EQ( "", MachineDifference( CaptureMachine(), a ) );
}

// As the 8086's random code: every run ends by its budgets, a HLT or the orderly fatal stop.
TEST( LockstepRun80286, RandomCodeAgreesWithTheReference )
{
    std::mt19937 random( 80286 );
    uint64_t instructions = 0;
    FaultCounts faults {};
    OpcodeCounts counts;
    ASSERT_TRUE( tracer.Enable( "/dev/null" ) );
    for ( int run = 0; run < 900; run++ )
    {
        Random80286Machine( random, run );
        cpu.fSyscallEnabled = 0 == run % 3;
        cpu.trace_instructions( 0 == run % 3 );
        LockstepResult r = RunLockstep( 4, [ & ] { return 1 + random() % 400; } );
        ASSERT_EQ( "", r.difference ) << "run " << run;
        instructions += r.instructions;
        AddFaultCounts( faults );
    }
    cpu.trace_instructions( false );
    tracer.Shutdown();
    EXPECT_GT( instructions, 8000u );
    ExpectFaults( faults, 5 );
    counts.expect_at_least( { 0x0F, 0x60, 0x62, 0x68, 0x69, 0x6C, 0x6F, 0xC0, 0xC1, 0xC8, 0xF0 }, 10 );
}

namespace
{
// Random instructions weighted toward what the 80286 does otherwise than the 8086: the 80186
// additions, the 0Fh group, the undefined opcodes and forms (interrupt 6), shifts by CL and by
// imm8 over counts 0 to 255, PUSH SP, PUSHF/POPF, the decimal adjusts, divides at the limits
// of their quotients after prefixes, BOUND in and out of range, ENTER at levels 0 to 33, LEAVE,
// INS/OUTS and the repeated string instructions with DF either way, words at offset FFFFh (the
// ModR/M operands, moffs, the stack, strings: interrupt 13), an odd SP or SP = FFFFh, LOCK and
// chains of prefixes up to and past the 10 bytes of the longest instruction.
class Code80286
{
public:
    explicit Code80286( std::mt19937 & random ) : random_( random ) {}

    std::vector<uint8_t> make( size_t length )
    {
        code_.clear();
        while ( code_.size() < length )
            piece();
        return code_;
    }

private:
    static constexpr uint8_t Prefixes[] = { 0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3 };

    uint8_t byte() { return static_cast<uint8_t>( random_() ); }
    uint16_t word() { return static_cast<uint16_t>( random_() ); }
    bool chance( unsigned one_in ) { return 0 == random_() % one_in; }
    template <typename Table> auto pick( const Table & table ) { return table[ random_() % std::size( table ) ]; }
    void put( std::initializer_list<uint8_t> bytes ) { code_.insert( code_.end(), bytes ); }
    void put_word( uint16_t w ) { put( { Lo( w ), Hi( w ) } ); }
    void mov_imm( uint8_t reg, uint16_t value ) // mov r16, imm16
    {
        put( { static_cast<uint8_t>( 0xB8 + reg ) } );
        put_word( value );
    }
    void modrm( uint8_t reg ) { AppendModRM( code_, random_, reg ); }
    void register_modrm( uint8_t reg ) { put( { static_cast<uint8_t>( 0xC0 | reg << 3 | random_() % 8 ) } ); }
    // An offset at the end of a segment now and then: FFFFh, where a word faults, FFFEh, odd, even.
    uint16_t edge_offset()
    {
        switch ( random_() % 4 )
        {
            case 0: return 0xFFFF;
            case 1: return 0xFFFE;
            case 2: return static_cast<uint16_t>( random_() | 1 );
            default: return static_cast<uint16_t>( random_() & ~1u );
        }
    }
    void direction() { put( { static_cast<uint8_t>( chance( 2 ) ? 0xFC : 0xFD ) } ); } // CLD or STD
    void small_count() { mov_imm( 1, static_cast<uint16_t>( random_() % 6 ) ); }       // mov cx, 0..5

    void piece()
    {
        switch ( random_() % 24 )
        {
            case 0:
            case 1: stack(); break;
            case 2: enter_leave(); break;
            case 3: imul_imm(); break;
            case 4: bound(); break;
            case 5:
            case 6: // shifts and rotates by imm8, /6 among them
                put( { static_cast<uint8_t>( 0xC0 + random_() % 2 ) } );
                modrm( static_cast<uint8_t>( random_() % 8 ) );
                put( { chance( 3 ) ? byte() : pick( ShiftCounts ) } );
                break;
            case 7: // by CL, right after its count; by 1
                if ( chance( 3 ) )
                {
                    put( { static_cast<uint8_t>( 0xD0 + random_() % 2 ) } );
                    modrm( static_cast<uint8_t>( random_() % 8 ) );
                    break;
                }
                put( { 0xB1, chance( 3 ) ? byte() : pick( ShiftCounts ), static_cast<uint8_t>( 0xD2 + random_() % 2 ) } );
                modrm( static_cast<uint8_t>( random_() % 8 ) );
                break;
            case 8: // PUSHF and POPF of a random word, TF now and then
                mov_imm( 0, static_cast<uint16_t>( word() & ( chance( 8 ) ? 0xFFFF : 0xFEFF ) ) );
                put( { 0x50, 0x9D, 0x9C } );
                break;
            case 9: decimal_adjust(); break;
            case 10: divide(); break;
            case 11: port_string(); break;
            case 12: repeated_string(); break;
            case 13: group_0f(); break;
            case 14:
            case 15: word_at_ffff(); break;
            case 16: // a chain of prefixes, with the longest instruction or past it
            {
                unsigned prefixes = 1 + random_() % 11;
                small_count();
                for ( unsigned i = 0; i < prefixes; i++ )
                    put( { pick( Prefixes ) } );
                static constexpr uint8_t Instructions[][ 4 ] = {
                    { 0xB8, 0x34, 0x12, 0x90 }, // mov ax, 1234h
                    { 0x03, 0x80, 0x00, 0x01 }, // add ax, [bx + si + 0100h]
                    { 0xFF, 0x07, 0x90, 0x90 }, // inc word [bx]
                    { 0xA5, 0x90, 0x90, 0x90 }, // movsw
                    { 0x6B, 0xC3, 0x05, 0x90 }, // imul ax, bx, 5
                };
                const auto & instruction = pick( Instructions );
                code_.insert( code_.end(), instruction, instruction + 4 );
                break;
            }
            case 17:
            case 18: undefined(); break;
            case 19: // LOCK before an instruction
                put( { 0xF0, static_cast<uint8_t>( ( random_() % 8 ) << 3 | ( random_() % 4 ) ) } );
                modrm( static_cast<uint8_t>( random_() % 8 ) );
                break;
            case 20: // ALU between registers, for flags and values
                put( { static_cast<uint8_t>( ( random_() % 8 ) << 3 | ( random_() % 4 ) ),
                       static_cast<uint8_t>( 0xC0 | ( random_() % 64 ) ) } );
                break;
            case 21: put( { static_cast<uint8_t>( 0x70 + random_() % 16 ), static_cast<uint8_t>( random_() % 6 ) } ); break;
            case 22: mov_imm( static_cast<uint8_t>( pick( std::array<uint8_t, 5> { 0, 2, 3, 6, 7 } ) ), edge_offset() ); break;
            default: put( { 0xB4, byte(), 0x9E } ); break; // mov ah, imm8; sahf
        }
    }

    // PUSHA, POPA, PUSH SP (54h and FF /6), PUSH imm, pops and POPF, from an SP at the edge now
    // and then.
    void stack()
    {
        if ( chance( 3 ) )
            mov_imm( 4, edge_offset() );
        for ( unsigned n = 1 + random_() % 3; n > 0; n-- )
            switch ( random_() % 10 )
            {
                case 0: put( { 0x60 } ); break;
                case 1: put( { 0x61 } ); break;
                case 2: put( { 0x54 } ); break;
                case 3: put( { 0xFF, 0xF4 } ); break; // push sp
                case 4:
                    put( { 0xFF } );
                    modrm( 6 );
                    break;
                case 5:
                    put( { 0x68 } );
                    put_word( word() );
                    break;
                case 6: put( { 0x6A, byte() } ); break;
                case 7: put( { static_cast<uint8_t>( 0x58 + random_() % 8 ) } ); break;
                case 8: put( { static_cast<uint8_t>( 0x50 + random_() % 8 ) } ); break;
                default: put( { 0x9D } ); break;
            }
    }

    // ENTER at levels 0 to 33 from a BP at the edge now and then, often followed by LEAVE.
    void enter_leave()
    {
        if ( chance( 3 ) )
            mov_imm( 5, edge_offset() );
        put( { 0xC8 } );
        put_word( static_cast<uint16_t>( chance( 8 ) ? word() : random_() % 64 ) );
        put( { static_cast<uint8_t>( random_() % 34 ) } );
        if ( chance( 2 ) )
            put( { 0xC9 } );
        else if ( chance( 2 ) )
        {
            mov_imm( 5, edge_offset() );
            put( { 0xC9 } );
        }
    }

    void imul_imm()
    {
        if ( chance( 2 ) )
            mov_imm( 0, word() );
        bool imm16 = chance( 2 );
        put( { static_cast<uint8_t>( imm16 ? 0x69 : 0x6B ) } );
        modrm( static_cast<uint8_t>( random_() % 8 ) );
        if ( imm16 )
            put_word( word() );
        else
            put( { byte() } );
    }

    // BOUND AX, [SI] with the bounds stored right before, the index inside or just outside;
    // now and then with a register operand (interrupt 6) or the bounds at the segment's edge.
    void bound()
    {
        if ( chance( 8 ) )
        {
            put( { 0x62 } );
            register_modrm( static_cast<uint8_t>( random_() % 8 ) );
            return;
        }
        auto lower = static_cast<int16_t>( static_cast<int>( random_() % 2000 ) - 1000 );
        auto upper = static_cast<int16_t>( lower + static_cast<int>( random_() % 100 ) );
        auto index = static_cast<int16_t>( lower - 2 + static_cast<int>( random_() % ( upper - lower + 5 ) ) );
        mov_imm( 6, chance( 4 ) ? edge_offset() : static_cast<uint16_t>( random_() & 0x7FFE ) );
        put( { 0xC7, 0x04 } ); // mov word [si], lower
        put_word( static_cast<uint16_t>( lower ) );
        put( { 0xC7, 0x44, 0x02 } ); // mov word [si + 2], upper
        put_word( static_cast<uint16_t>( upper ) );
        mov_imm( 0, static_cast<uint16_t>( index ) );
        put( { 0x62, 0x04 } ); // bound ax, [si]
    }

    // DAA, DAS, AAA, AAS from random AL and flags; AAM and AAD, AAM 0 among them.
    void decimal_adjust()
    {
        static constexpr uint8_t Adjusts[] = { 0x27, 0x2F, 0x37, 0x3F, 0xD4, 0xD5 };
        put( { 0xB4, byte(), 0x9E, 0xB0, byte() } ); // mov ah, imm8; sahf; mov al, imm8
        uint8_t op = pick( Adjusts );
        put( { op } );
        if ( op >= 0xD4 )
            put( { chance( 4 ) ? uint8_t { 0 } : chance( 2 ) ? uint8_t { 10 } : byte() } );
    }

    // DIV or IDIV of a word or a byte whose quotient lies at a limit of its type or just past
    // it, now and then by 0, sometimes after prefixes, which a fault returns to.
    void divide()
    {
        bool word_sized = chance( 2 ), is_signed = chance( 2 );
        int64_t quotient, divisor;
        if ( is_signed )
        {
            const int64_t limit = word_sized ? 32768 : 128;
            const int64_t quotients[] = { -limit - 1, -limit, -limit + 1, limit - 1, limit, 0 };
            quotient = pick( quotients );
            divisor = ( 1 + static_cast<int64_t>( random_() % ( word_sized ? 1000 : 100 ) ) ) * ( chance( 2 ) ? 1 : -1 );
        }
        else
        {
            const int64_t limit = word_sized ? 65536 : 256;
            const int64_t quotients[] = { limit - 1, limit, 0, limit / 2 };
            quotient = pick( quotients );
            divisor = 1 + static_cast<int64_t>( random_() % ( word_sized ? 1000 : 255 ) );
        }
        int64_t product = quotient * divisor;
        int64_t remainder = static_cast<int64_t>( random_() % static_cast<uint64_t>( divisor < 0 ? -divisor : divisor ) );
        int64_t dividend = product < 0 ? product - remainder : product + remainder;
        if ( chance( 8 ) )
            divisor = 0;
        if ( word_sized )
        {
            mov_imm( 2, static_cast<uint16_t>( static_cast<uint64_t>( dividend ) >> 16 ) );
            mov_imm( 0, static_cast<uint16_t>( dividend ) );
            mov_imm( 1, static_cast<uint16_t>( divisor ) );
        }
        else
        {
            mov_imm( 0, static_cast<uint16_t>( dividend ) );
            put( { 0xB1, static_cast<uint8_t>( divisor ) } );
        }
        for ( unsigned n = chance( 2 ) ? 0 : 1 + random_() % 3; n > 0; n-- )
            put( { pick( Prefixes ) } );
        put( { static_cast<uint8_t>( word_sized ? 0xF7 : 0xF6 ), static_cast<uint8_t>( is_signed ? 0xF9 : 0xF1 ) } );
    }

    // INS and OUTS through a random port, once or repeated, with DF either way and the index
    // at the segment's edge now and then.
    void port_string()
    {
        direction();
        small_count();
        mov_imm( 2, word() );
        uint8_t op = static_cast<uint8_t>( 0x6C + random_() % 4 );
        mov_imm( op < 0x6E ? 7 : 6, edge_offset() );
        if ( chance( 2 ) )
            put( { static_cast<uint8_t>( chance( 2 ) ? 0xF3 : 0xF2 ) } );
        put( { op } );
    }

    // MOVS, CMPS, STOS, LODS and SCAS, repeated or not, either way, indices at the edge.
    void repeated_string()
    {
        direction();
        small_count();
        mov_imm( 6, edge_offset() );
        mov_imm( 7, edge_offset() );
        if ( chance( 4 ) )
            put( { pick( std::array<uint8_t, 4> { 0x26, 0x2E, 0x36, 0x3E } ) } );
        if ( !chance( 4 ) )
            put( { static_cast<uint8_t>( chance( 2 ) ? 0xF3 : 0xF2 ) } );
        put( { static_cast<uint8_t>( 0xA4 + random_() % 12 ) } );
    }

    // SMSW, LMSW (mostly of an even word: PE ends the run), SGDT, SIDT, LGDT, LIDT, CLTS, and
    // the 0Fh forms that raise interrupt 6.
    void group_0f()
    {
        switch ( random_() % 8 )
        {
            case 0: put( { 0x0F, 0x06 } ); break;
            case 1: // LMSW AX
                mov_imm( 0, static_cast<uint16_t>( chance( 16 ) ? word() : word() & ~1u ) );
                put( { 0x0F, 0x01, 0xF0 } );
                break;
            case 2:
            case 3: // SGDT, SIDT, LGDT, LIDT, SMSW
            {
                put( { 0x0F, 0x01 } );
                modrm( static_cast<uint8_t>( random_() % 5 ) );
                break;
            }
            case 4: // a register operand where memory is wanted, /5 and /7, LMSW of memory now and then
            {
                put( { 0x0F, 0x01 } );
                uint8_t reg = static_cast<uint8_t>( chance( 8 ) ? 6 : pick( std::array<uint8_t, 6> { 0, 1, 2, 3, 5, 7 } ) );
                modrm( reg );
                break;
            }
            case 5: // 0F 00, LAR, LSL
                put( { 0x0F, pick( std::array<uint8_t, 3> { 0x00, 0x02, 0x03 } ) } );
                modrm( static_cast<uint8_t>( random_() % 8 ) );
                break;
            default: put( { 0x0F, byte() } ); break;
        }
    }

    // A word operand at offset FFFFh: through BX = FFFFh, the direct address FFFFh or a
    // displacement; MOV, XCHG, TEST, INC, PUSH, ALU, the shifts, the word group; and moffs.
    void word_at_ffff()
    {
        static constexpr uint8_t Ops[] = { 0x89, 0x8B, 0x87, 0x85, 0x01, 0x3B, 0xFF, 0xFF, 0xC7, 0xD1, 0xF7, 0x8F, 0xC4 };
        if ( chance( 6 ) )
        {
            put( { static_cast<uint8_t>( chance( 2 ) ? 0xA1 : 0xA3 ) } );
            put_word( chance( 4 ) ? 0xFFFE : 0xFFFF );
            return;
        }
        uint8_t op = pick( Ops );
        uint8_t reg = static_cast<uint8_t>( random_() % 8 );
        if ( 0xFF == op )
            reg = pick( std::array<uint8_t, 4> { 0, 1, 6, 6 } );
        else if ( 0xC7 == op || 0x8F == op )
            reg = 0;
        else if ( 0xF7 == op )
            reg = static_cast<uint8_t>( 2 + random_() % 2 ); // NOT, NEG
        uint16_t offset = chance( 4 ) ? 0xFFFE : 0xFFFF;
        switch ( random_() % 3 )
        {
            case 0: // [bx]
                mov_imm( 3, offset );
                put( { op, static_cast<uint8_t>( reg << 3 | 7 ) } );
                break;
            case 1: // [offset]
                put( { op, static_cast<uint8_t>( reg << 3 | 6 ) } );
                put_word( offset );
                break;
            default: // [bx + disp16] with BX = 0
                mov_imm( 3, 0 );
                put( { op, static_cast<uint8_t>( 0x80 | reg << 3 | 7 ) } );
                put_word( offset );
                break;
        }
        if ( 0xC7 == op )
            put_word( word() );
    }

    // The opcodes and forms a 286 does not define.
    void undefined()
    {
        switch ( random_() % 9 )
        {
            case 0: put( { static_cast<uint8_t>( 0x63 + random_() % 5 ), byte(), byte() } ); break;
            case 1: put( { 0xF1, 0x90 } ); break; // as LOCK
            case 2:
                put( { static_cast<uint8_t>( chance( 2 ) ? 0x8C : 0x8E ) } );
                modrm( static_cast<uint8_t>( 4 + random_() % 4 ) );
                break;
            case 3: put( { 0x8E, static_cast<uint8_t>( 0xC8 + random_() % 8 ) } ); break; // mov cs, r16
            case 4:
                put( { pick( std::array<uint8_t, 3> { 0x8D, 0xC4, 0xC5 } ) } );
                register_modrm( static_cast<uint8_t>( random_() % 8 ) );
                break;
            case 5:
            {
                uint8_t op = pick( std::array<uint8_t, 3> { 0x8F, 0xC6, 0xC7 } );
                put( { op } );
                modrm( static_cast<uint8_t>( 1 + random_() % 7 ) );
                if ( 0xC6 == op )
                    put( { byte() } );
                else if ( 0xC7 == op )
                    put_word( word() );
                break;
            }
            case 6:
                put( { 0xFE } );
                modrm( static_cast<uint8_t>( 2 + random_() % 6 ) );
                break;
            case 7:
                put( { 0xFF } );
                register_modrm( static_cast<uint8_t>( chance( 2 ) ? 3 : 5 ) );
                break;
            default: put( { 0xD6 } ); break;
        }
    }

    std::mt19937 & random_;
    std::vector<uint8_t> code_;
};
} // namespace

TEST( LockstepRun80286, OwnInstructionsAgreeWithTheReference )
{
    std::mt19937 random( 1982 );
    Code80286 generator( random );
    uint64_t instructions = 0;
    FaultCounts faults {};
    OpcodeCounts counts;
    int fatal_stops = 0;
    for ( int run = 0; run < 2000; run++ )
    {
        Random80286Machine( random, run );
        if ( 0 == run % 2 )
            cpu.sp &= 0xFFFE;
        PlaceCode( generator.make( 64 ) );
        LockstepResult r = RunLockstep( 6, [ & ] { return 0 == random() % 3 ? 2000 : 1 + random() % 400; } );
        ASSERT_EQ( "", r.difference ) << "run " << run;
        instructions += r.instructions;
        fatal_stops += r.fatal_stop;
        AddFaultCounts( faults );
    }
    EXPECT_GT( instructions, 40000u );
    EXPECT_GT( fatal_stops, 0 ); // LMSW setting PE
    ExpectFaults( faults, 100 );
    counts.expect_at_least( { 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D,
                              0x6E, 0x6F, 0xC0, 0xC1, 0xC8, 0xC9, 0x0F, 0x54, 0xF0, 0xF1, 0xD2, 0xD3, 0xF6, 0xF7,
                              0x27, 0x2F, 0x37, 0x3F, 0xD4, 0xD5, 0x9C, 0x9D, 0xA1, 0xA3, 0xA5, 0xAD, 0xAF },
                            20 );
}

// TransferMachine's far transfers on the 80286: its vectors take the 286's faults too.
TEST( LockstepRun80286, RandomTransfersAgreeWithTheReference )
{
    std::mt19937 random( 1984 );
    TransferMachine machine( random );
    OpcodeCounts counts;
    uint64_t instructions = 0;
    for ( int run = 0; run < 600; run++ )
    {
        machine.make();
        cpu.set_model( CpuModel::I80286 );
        cpu.set_a20( 1 == run % 2 );
        cpu.fSyscallEnabled = 0 != run % 4;
        g_host.on_syscall = TransferMachine::serve;
        LockstepResult r = RunLockstep( 6, [ & ] { return 1 + random() % 2000; } );
        ASSERT_EQ( "", r.difference ) << "run " << run;
        instructions += r.instructions;
    }
    EXPECT_GT( instructions, 50000u );
    counts.expect_at_least( { 0x9A, 0xEA, 0xFF, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xC8, 0xC9 }, 100 );
}

namespace
{
CodeCase On80286( const char * name, std::vector<uint8_t> code, uint16_t ax, bool a20 = false )
{
    return CodeCase { name, std::move( code ), ax, CpuModel::I80286, a20 };
}

// Writes BEEFh at FFFF:0010, then reads 0000:0000: the same byte with A20 off, the vector of
// the divide error (0200h) with it on.
const std::vector<uint8_t> A20Probe = { 0xB8, 0xFF, 0xFF, 0x8E, 0xC0,                     // mov ax, FFFFh; mov es, ax
                                        0x26, 0xC7, 0x06, 0x10, 0x00, 0xEF, 0xBE,         // mov word [es:0010h], BEEFh
                                        0x31, 0xC0, 0x8E, 0xD8, 0xA1, 0x00, 0x00, 0xF4 }; // ds = 0; mov ax, [0]

// The table register at [0300h] (limit, base 14h), LIDT, then INT n, whose return offset is 118h.
std::vector<uint8_t> LidtThenInterrupt( uint16_t limit, uint8_t vector )
{
    return { 0xC7,
             0x06,
             0x00,
             0x03,
             static_cast<uint8_t>( limit ),
             static_cast<uint8_t>( limit >> 8 ), // mov word [0300h], limit
             0xC7,
             0x06,
             0x02,
             0x03,
             0x14,
             0x00, // mov word [0302h], 14h
             0xC6,
             0x06,
             0x04,
             0x03,
             0x00, // mov byte [0304h], 0
             0x0F,
             0x01,
             0x1E,
             0x00,
             0x03, // lidt [0300h]
             0xCD,
             vector,
             0xF4 };
}
} // namespace

// The 286's edges one at a time. A fault's handler leaves the vector in AH and the low byte of
// the offset it returns to in AL (CodeAgrees).
INSTANTIATE_TEST_SUITE_P(
    Lockstep80286Edges, CodeAgrees,
    testing::Values(
        On80286( "PushSpPushesTheOldSp", { 0xBC, 0x00, 0x10, 0x54, 0x58, 0xF4 }, 0x1000 ), // sp = 1000h; push sp; pop ax
        On80286( "PushSpThroughTheWordGroup", { 0xBC, 0x00, 0x10, 0xFF, 0xF4, 0x58, 0xF4 }, 0x1000 ),
        On80286( "PushfKeepsBits12To15Clear", { 0xB8, 0xFF, 0xFE, 0x50, 0x9D, 0x9C, 0x58, 0xF4 }, 0x0ED7 ), // popf FEFFh; pushf
        On80286( "InterruptFrameKeepsBits12To15Clear",
                 Layout( { { 0x00, { 0x31, 0xC0, 0x8E, 0xC0,                   // es = 0
                                     0x26, 0xC7, 0x06, 0x80, 0x01, 0x20, 0x01, // vector 60h = cs:0120h
                                     0x26, 0x8C, 0x0E, 0x82, 0x01,             //
                                     0x68, 0xD5, 0x0C, 0x9D, 0xCD, 0x60 } },   // popf 0CD5h; int 60h
                           { 0x20, { 0x58, 0x58, 0x58, 0xF4 } } } ),           // the flags it pushed to AX
                 0x0CD7 ),
        On80286( "DivideErrorReturnsToItsPrefixes", { 0x31, 0xC9, 0xB8, 0x34, 0x12, 0x2E, 0xF3, 0xF7, 0xF1, 0xF4 }, 0x0005 ),
        On80286( "IdivGivesTheMostNegativeQuotient", { 0xBA, 0xFF, 0xFF, 0x31, 0xC0, 0xB9, 0x02, 0x00, 0xF7, 0xF9, 0xF4 }, // -65536 / 2
                 0x8000 ),
        On80286( "ByteIdivGivesTheMostNegativeQuotient", { 0xB8, 0x00, 0xFF, 0xB1, 0x02, 0xF6, 0xF9, 0xF4 }, 0x0080 ),
        On80286( "IdivPastTheMostNegativeQuotientFaults",
                 { 0xBA, 0xFF, 0xFF, 0x31, 0xC0, 0xB9, 0x01, 0x00, 0xF7, 0xF9, 0xF4 }, // -65536 / 1
                 0x0008 ),
        On80286( "AamZeroIsADivideError", { 0x90, 0xD4, 0x00, 0xF4 }, 0x0001 ),
        On80286( "MovWordAtFFFFThroughBx", { 0xBB, 0xFF, 0xFF, 0x8B, 0x07, 0xF4 }, 0x0D03 ),
        On80286( "MovWordToTheDirectAddressFFFF", { 0x90, 0x89, 0x06, 0xFF, 0xFF, 0xF4 }, 0x0D01 ),
        On80286( "MoffsWordAtFFFF", { 0x90, 0xA1, 0xFF, 0xFF, 0xF4 }, 0x0D01 ),
        On80286( "MoffsByteAtFFFFRuns", { 0xB8, 0x34, 0x12, 0xA0, 0xFF, 0xFF, 0xF4 }, 0x1200 ),
        On80286( "LeaveWithBpFFFF", { 0xBD, 0xFF, 0xFF, 0xC9, 0xF4 }, 0x0D03 ),
        On80286( "PopWithSpFFFF", { 0xBC, 0xFF, 0xFF, 0x58, 0xF4 }, 0x0D03 ),
        On80286( "OutswFromOffsetFFFF", { 0xBE, 0xFF, 0xFF, 0x6F, 0xF4 }, 0x0D03 ),
        On80286( "RepMovswUpToOffsetFFFF", // si = FFF9h, di = 8000h, cx = 8; cld; rep movsw
                 { 0xBE, 0xF9, 0xFF, 0xBF, 0x00, 0x80, 0xB9, 0x08, 0x00, 0xFC, 0xF3, 0xA5, 0xF4 }, 0x0D0A ),
        On80286( "RepMovswDownToOffsetFFFF", // si = 0007h; std
                 { 0xBE, 0x07, 0x00, 0xBF, 0x00, 0x80, 0xB9, 0x08, 0x00, 0xFD, 0xF3, 0xA5, 0xF4 }, 0x0D0A ),
        On80286( "EnterAtLevelThreeThenLeave", // bp = 8000h; enter 16, 3; mov ax, bp; sub ax, sp; leave
                 { 0xBD, 0x00, 0x80, 0xC8, 0x10, 0x00, 0x03, 0x89, 0xE8, 0x29, 0xE0, 0xC9, 0xF4 }, 0x0016 ),
        On80286( "ShiftByClCountsModulo32", { 0xB0, 0x01, 0xB1, 0x21, 0xD2, 0xE0, 0xF4 }, 0x0002 ), // shl al, 33
        On80286( "ShiftByImmediateCountsModulo32", { 0xB0, 0x01, 0xC0, 0xE0, 0x21, 0xF4 }, 0x0002 ),
        On80286( "ShiftGroupSlashSixIsShl", { 0xB0, 0x01, 0xC0, 0xF0, 0x01, 0xF4 }, 0x0002 ),
        On80286( "BoundInRange", // [0300h] = 0, [0302h] = 10; ax = 10; bound ax, [0300h]
                 { 0xC7, 0x06, 0x00, 0x03, 0x00, 0x00, 0xC7, 0x06, 0x02, 0x03,
                   0x0A, 0x00, 0xB8, 0x0A, 0x00, 0x62, 0x06, 0x00, 0x03, 0xF4 },
                 0x000A ),
        On80286( "BoundOutOfRange", // ax = 11
                 { 0xC7, 0x06, 0x00, 0x03, 0x00, 0x00, 0xC7, 0x06, 0x02, 0x03,
                   0x0A, 0x00, 0xB8, 0x0B, 0x00, 0x62, 0x06, 0x00, 0x03, 0xF4 },
                 0x050F ),
        On80286( "BoundWithARegisterIsUndefined", { 0xB8, 0x34, 0x12, 0x62, 0xC3, 0xF4 }, 0x0603 ),
        On80286( "MovToCsIsUndefined", { 0x90, 0x8E, 0xC8, 0xF4 }, 0x0601 ),
        On80286( "A20OffWrapsAtOneMegabyte", A20Probe, 0xBEEF ), On80286( "A20OnReachesAboveOneMegabyte", A20Probe, 0x0200, true ),
        On80286( "TenBytesOfPrefixesAndInstructionRun", { 0x26, 0x2E, 0x36, 0x3E, 0x26, 0x2E, 0xF0, 0xB8, 0x34, 0x12, 0xF4 },
                 0x1234 ),
        // LIDT to a table at 14h, where interrupt n finds vector n + 5: INT 1 enters the handler of
        // interrupt 6; with the limit at 27h, INT 21h is a double fault, whose vector is that of 13.
        // PUSHA and POPA whose words wrap at the end of the segment, PUSHA over its own code (its
        // DI lands on itself, the high byte a HLT), ENTER with an odd size before a push.
        On80286( "PushaAndPopaWrapInTheSegment", { 0xBC, 0x08, 0x00, 0xB8, 0x34, 0x12, 0x60, 0x31, 0xC0, 0x61, 0xF4 }, 0x1234 ),
        On80286( "PopaAtTheTopOfTheSegment", { 0xBC, 0xF4, 0xFF, 0x61, 0xF4 }, 0x0000 ),
        On80286( "PushaOverItsOwnCode",
                 { 0x8C, 0xC8, 0x8E, 0xD0, 0xB8, 0xF4, 0xF4, 0x89, 0xC1, 0x89, 0xC2, 0x89, 0xC3, 0x89,
                   0xC5, 0x89, 0xC6, 0x89, 0xC7, 0xBC, 0x26, 0x01, 0x60, 0xB8, 0x00, 0x00, 0xF4 }, // ss = cs, sp = 126h
                 0xF4F4 ),
        On80286( "EnterWithAnOddSizeThenPush", { 0xBD, 0x00, 0x80, 0xC8, 0x03, 0x00, 0x00, 0x89, 0xE0, 0x50, 0x58, 0xF4 }, 0xFFF9 ),
        On80286( "LidtMovesTheInterruptTable", LidtThenInterrupt( 0x03FF, 0x01 ), 0x0618 ),
        On80286( "VectorBeyondTheTablesLimitIsADoubleFault", LidtThenInterrupt( 0x0027, 0x21 ), 0x0D18 ),
        On80286( "TwelveBytesOfPrefixesAndInstructionFault",
                 { 0x26, 0x2E, 0x36, 0x3E, 0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xB8, 0x34, 0x12, 0xF4 }, 0x0D00 ) ),
    CodeCaseName );

namespace
{
class RealProgramOn80286 : public testing::TestWithParam<std::string>
{};
} // namespace

TEST_P( RealProgramOn80286, AgreesWithTheReference ) { ExpectRealProgramAgrees( GetParam(), CpuModel::I80286 ); }

INSTANTIATE_TEST_SUITE_P( LockstepRun80286, RealProgramOn80286, testing::ValuesIn( RealPrograms ), ProgramTestName );

namespace
{
// What the program wrote through INT 10h teletype output, kept in emulated memory, where the
// screen is, so that both paths write it: the count at B800:0000, the characters after it.
constexpr uint16_t TeletypeSegment = 0xB800;

void RecordTeletype( uint8_t interrupt )
{
    if ( 0x10 != interrupt || 0x0E != cpu.ah() )
        return;
    uint16_t count = i8086::mword( TeletypeSegment, 0 );
    i8086::setmbyte( TeletypeSegment, static_cast<uint16_t>( 2 + count ), cpu.al() );
    i8086::setmword( TeletypeSegment, 0, static_cast<uint16_t>( count + 1 ) );
}

std::string Teletype()
{
    std::string text;
    for ( uint16_t i = 0; i < i8086::mword( TeletypeSegment, 0 ); i++ )
        text += static_cast<char>( i8086::mbyte( TeletypeSegment, static_cast<uint16_t>( 2 + i ) ) );
    return text;
}

// Port 92h reduced to the A20 gate the CPU has: A20 follows bit 1 of the last byte written
// there (a read applies it again, which changes nothing). Reads answer FFh like every port of
// the test host's; the keyboard controller's way to the gate is not there.
void FollowPort92( uint16_t port )
{
    if ( 0x92 != port )
        return;
    auto last = std::find_if( g_host.port_writes.rbegin(), g_host.port_writes.rend(),
                              []( const std::pair<uint16_t, uint16_t> & write ) { return 0x92 == write.first; } );
    if ( g_host.port_writes.rend() != last )
        cpu.set_a20( 0 != ( last->second & 0x02 ) );
}

struct FixtureCase
{
    const char * file; // in the DOS fixtures
    const char * printed;
};

class DosFixtureOn80286 : public testing::TestWithParam<FixtureCase>
{};

std::string FixtureName( const testing::TestParamInfo<FixtureCase> & info )
{
    std::string name = info.param.file;
    std::replace( name.begin(), name.end(), '.', '_' );
    return name;
}
} // namespace

TEST_P( DosFixtureOn80286, AgreesWithTheReference )
{
    const FixtureCase & c = GetParam();
    ASSERT_TRUE( LoadDosImage( std::string( DOS_FIXTURE_DIR ) + "/" + c.file ) ) << c.file << " was not built";
    cpu.set_model( CpuModel::I80286 );
    g_host.on_syscall = []( uint8_t interrupt ) {
        RecordTeletype( interrupt );
        PlayMinimalDos( interrupt );
    };
    g_host.on_port = FollowPort92;
    std::mt19937 random( 1991 );
    LockstepResult r = RunLockstep( 3000, [ & ] { return 0 == random() % 4 ? 1 + random() % 64 : 2000; } );
    EXPECT_EQ( "", r.difference );
    EXPECT_TRUE( g_host.program_ended );
    EXPECT_EQ( c.printed, Teletype() );
}

// CPU286.COM reads port 92h into its checksum: FFh twice here instead of the gate's 02h, which
// turns the machine's 0A60h into 0A60h ^ (0202h ^ FFFFh rotated left twice for the two values
// mixed in after it) = FD97h. A20WRAP.COM sees the gate switched through port 92h only.
INSTANTIATE_TEST_SUITE_P( LockstepRun80286, DosFixtureOn80286,
                          testing::Values( FixtureCase { "CPU286.COM", "FD97\r\n" }, FixtureCase { "CPUKIND.COM", "80286\r\n" },
                                           FixtureCase { "A20WRAP.COM",
                                                         "at start: FF wraps\r\n92h on: FF no wrap\r\n"
                                                         "92h off: FF wraps\r\n8042 on: FF wraps\r\n"
                                                         "8042 off: FF wraps\r\n" } ),
                          FixtureName );
