// A real DOS program on the CPU alone: its int 21h goes through a stub with the host trap, as
// in the emulated PC, and the test host plays DOS function 4Ch.

#include "test_host.hxx"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace
{
constexpr uint16_t StubSegment = 0x00C0;

// Loads a .COM at 1000:0100 with int 21h pointing at "INT 69h, 21h, RETF 2"; returns false if
// the file is missing.
bool LoadComProgram( const std::string & path )
{
    std::ifstream in( path, std::ios::binary );
    std::vector<uint8_t> image( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
    if ( image.empty() )
        return false;
    ResetMachine();
    LoadCode( image );
    cpu.ds = cpu.es = cpu.ss = cpu.cs;
    const uint8_t stub[] = { 0xCD, 0x69, 0x21, 0xCA, 0x02, 0x00 };
    std::copy( stub, stub + sizeof stub, i8086::flat_address( StubSegment, 0 ) );
    i8086::setmword( 0, 0x21 * 4, 0 );
    i8086::setmword( 0, 0x21 * 4 + 2, StubSegment );
    cpu.fSyscallEnabled = true;
    cpu.fInterrupt = true;
    return true;
}
} // namespace

TEST( DosProgram, CpuSelfCheckExitsWithZero )
{
    if ( !LoadComProgram( std::string( DOS_FIXTURE_DIR ) + "/CPUSELF.COM" ) )
        FAIL() << "CPUSELF.COM was not built";
    int exit_code = -1;
    g_host.on_syscall = [ & ]( uint8_t interrupt ) {
        if ( 0x21 == interrupt && 0x4C == cpu.ah() )
        {
            exit_code = cpu.al();
            cpu.end_emulation();
        }
    };
    for ( int batch = 0; batch < 100000 && exit_code < 0; batch++ )
        cpu.emulate( 2000 );
    EXPECT_EQ( 0, exit_code ) << "bits of the failed checks";
}
