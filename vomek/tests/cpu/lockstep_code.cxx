#include "lockstep_code.hxx"

#include "dos_image.hxx"
#include "lockstep.hxx"

#include <algorithm>
#include <cctype>
#include <filesystem>

OpcodeCounts::OpcodeCounts()
{
    cpu.settle_opcode_counts();
    std::copy( opcode_usage, opcode_usage + 256, before_.begin() );
}

void OpcodeCounts::expect_at_least( std::initializer_list<uint8_t> opcodes, uint64_t at_least )
{
    cpu.settle_opcode_counts();
    for ( uint8_t op : opcodes )
        EXPECT_GE( opcode_usage[ op ] - before_[ op ], at_least ) << "opcode " << std::hex << static_cast<int>( op );
}

void AppendModRM( std::vector<uint8_t> & code, std::mt19937 & random, uint8_t reg )
{
    uint8_t mod = 0 == random() % 2 ? 3 : static_cast<uint8_t>( random() % 3 );
    uint8_t rm = static_cast<uint8_t>( random() % 8 );
    code.push_back( static_cast<uint8_t>( mod << 6 | reg << 3 | rm ) );
    unsigned displacement = 1 == mod ? 1 : 2 == mod || ( 0 == mod && 6 == rm ) ? 2 : 0;
    for ( unsigned i = 0; i < displacement; i++ )
        code.push_back( static_cast<uint8_t>( random() ) );
}

std::string CodeCaseName( const testing::TestParamInfo<CodeCase> & param ) { return param.param.name; }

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

void TransferMachine::make()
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

void TransferMachine::serve( uint8_t )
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

uint16_t TransferMachine::target_offset() { return static_cast<uint16_t>( base_ + ( random_() % ( Window / Slot ) ) * Slot ); }

void TransferMachine::far_target( uint16_t & segment, uint16_t & offset )
{
    offset = target_offset();
    segment = cpu.cs;
    if ( 0 == random_() % 4 && offset >= 0x20 )
    {
        segment = static_cast<uint16_t>( cpu.cs + 1 );
        offset = static_cast<uint16_t>( offset - 0x10 );
    }
}

void TransferMachine::put( uint32_t at, std::initializer_list<uint8_t> bytes )
{
    for ( uint8_t b : bytes )
        i8086::setmbyte( cpu.cs, static_cast<uint16_t>( base_ + at++ ), b );
}

uint32_t TransferMachine::piece( uint32_t at )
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
        case 8: put( at, { 0xB0, 0x7F, static_cast<uint8_t>( n % 2 ? 0x04 : 0x0C ), 0x01, 0xCE } ); return 5; // OF or not; INTO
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

const std::vector<std::string> RealPrograms = { "msdos-4.0-tools/MASM.EXE",    "msdos-4.0-tools/LINK.EXE",
                                                "msdos-4.0-tools/CL.EXE",      "msdos-4.0-tools/NMAKE.EXE",
                                                "msdos-4.0-tools/EXEPACK.EXE", "msdos-2.0/MASM.EXE",
                                                "msdos-2.0/DEBUG.COM",         "msdos-2.0/EDLIN.COM",
                                                "msdos-2.0/COMMAND.COM" };

std::string ProgramTestName( const testing::TestParamInfo<std::string> & info )
{
    std::string name;
    for ( char c : info.param )
        name += std::isalnum( static_cast<unsigned char>( c ) ) ? c : '_';
    return name;
}

void ExpectRealProgramAgrees( const std::string & name, CpuModel model )
{
    std::string path = std::string( SHARED_DATA_DIR ) + "/dosprogs/" + name;
    if ( !std::filesystem::exists( path ) )
        GTEST_SKIP() << "no " << path;
    ASSERT_TRUE( LoadDosImage( path ) );
    cpu.set_model( model );
    g_host.on_syscall = PlayMinimalDos;
    std::mt19937 random( 4711 );
    // Mostly the main loop's batches, some short ones that end inside loops.
    LockstepResult r = RunLockstep( 3000, [ & ] { return 0 == random() % 4 ? 1 + random() % 64 : 2000; } );
    EXPECT_EQ( "", r.difference );
    EXPECT_GT( r.instructions, 1000u );
    testing::Test::RecordProperty( "instructions", std::to_string( r.instructions ) );
}
