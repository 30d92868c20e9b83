// CPU benchmark: runs CPU-bound DOS programs (loaded like a .COM at 1000:0100) in the main
// loop's batches of 2000 cycles and prints emulated instructions and clock cycles per second of
// host time, on the 8086 or (--cpu=80286) the 80286. The programs end with int 21h function 4Ch,
// which here leads to a HLT.

#include "cpu/i8086.hxx"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
bool s_halted = false;
constexpr uint16_t ProgramSegment = 0x1000;
constexpr uint64_t BatchCycles = 2000;
constexpr uint16_t ExitSegment = 0x0050; // where int 21h leads: a HLT
constexpr uint8_t Hlt = 0xF4;

bool IsPrefix( size_t opcode )
{
    return 0x26 == opcode || 0x2E == opcode || 0x36 == opcode || 0x3E == opcode || 0xF2 == opcode || 0xF3 == opcode;
}

uint64_t InstructionsExecuted()
{
    cpu.settle_opcode_counts();
    uint64_t n = 0;
    for ( size_t i = 0; i < 256; i++ )
        if ( !IsPrefix( i ) )
            n += opcode_usage[ i ];
    return n;
}

bool RunProgram( const std::filesystem::path & path, CpuModel model )
{
    std::ifstream in( path, std::ios::binary );
    std::vector<uint8_t> image( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
    if ( image.empty() || image.size() > 0xFF00 )
    {
        std::fprintf( stderr, "cpu_bench: cannot load %s\n", path.string().c_str() );
        return false;
    }
    std::fill( memory, memory + MemorySize, 0 );
    *i8086::flat_address( ExitSegment, 0 ) = Hlt;
    i8086::setmword( 0, 0x21 * 4, 0 );
    i8086::setmword( 0, 0x21 * 4 + 2, ExitSegment );
    std::copy( image.begin(), image.end(), i8086::flat_address( ProgramSegment, 0x100 ) );
    cpu.set_model( model );
    cpu.cs = cpu.ds = cpu.es = cpu.ss = ProgramSegment;
    cpu.ip = 0x100;
    cpu.sp = 0xFFFE;
    cpu.set_flags( 0 );
    cpu.settle_opcode_counts();
    std::fill( opcode_usage, opcode_usage + 256, 0 );
    s_halted = false;

    uint64_t cycles = 0;
    auto start = std::chrono::steady_clock::now();
    while ( !s_halted )
        cycles += cpu.emulate( BatchCycles );
    double seconds = std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
    uint64_t instructions = InstructionsExecuted();
    std::printf( "%-5s %-10s %12llu instructions %13llu cycles %7.3f s %9.1f MIPS %9.1f MHz emulated\n", CpuModelName( model ),
                 path.stem().string().c_str(), static_cast<unsigned long long>( instructions ),
                 static_cast<unsigned long long>( cycles ), seconds, instructions / seconds / 1e6, cycles / seconds / 1e6 );
    return true;
}
} // namespace

void i8086_invoke_syscall( uint8_t ) {}
uint8_t i8086_invoke_in_byte( uint16_t ) { return 0xFF; }
uint16_t i8086_invoke_in_word( uint16_t ) { return 0xFFFF; }
void i8086_invoke_out_byte( uint16_t, uint8_t ) {}
void i8086_invoke_out_word( uint16_t, uint16_t ) {}
void i8086_invoke_halt() { s_halted = true; }
void i8086_hard_exit( const char * message )
{
    std::fprintf( stderr, "cpu_bench: %s", message );
    std::exit( 1 );
}

int main( int argc, char * argv[] )
{
    std::vector<std::filesystem::path> programs;
    CpuModel model = CpuModel::I8086;
    for ( int i = 1; i < argc; i++ )
        if ( std::string( "--cpu=80286" ) == argv[ i ] )
            model = CpuModel::I80286;
        else
            programs.emplace_back( argv[ i ] );
    if ( programs.empty() )
    {
        // A program whose name ends in 286 is built for the 80286: only that processor runs it.
        for ( const auto & entry : std::filesystem::directory_iterator( BENCH_PROGRAM_DIR ) )
            if ( ".COM" == entry.path().extension() &&
                 ( CpuModel::I80286 == model || !entry.path().stem().string().ends_with( "286" ) ) )
                programs.push_back( entry.path() );
        std::sort( programs.begin(), programs.end() );
    }
    bool ok = true;
    for ( const auto & p : programs )
        ok = RunProgram( p, model ) && ok;
    return ok ? 0 : 1;
}
