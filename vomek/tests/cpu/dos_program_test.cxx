// A real DOS program on the CPU alone: its int 21h goes through a stub with the host trap, as
// in the emulated PC, and the test host plays DOS function 4Ch.

#include "dos_image.hxx"
#include "test_host.hxx"

#include <gtest/gtest.h>

TEST( DosProgram, CpuSelfCheckExitsWithZero )
{
    if ( !LoadDosImage( std::string( DOS_FIXTURE_DIR ) + "/CPUSELF.COM" ) )
        FAIL() << "CPUSELF.COM was not built";
    int exit_code = -1;
    g_host.on_syscall = [ & ]( uint8_t interrupt ) {
        if ( 0x21 == interrupt && 0x4C == cpu.ah() )
            exit_code = cpu.al();
        PlayMinimalDos( interrupt );
    };
    for ( int batch = 0; batch < 100000 && !g_host.program_ended; batch++ )
        cpu.emulate( 2000 );
    EXPECT_EQ( 0, exit_code ) << "bits of the failed checks";
}
