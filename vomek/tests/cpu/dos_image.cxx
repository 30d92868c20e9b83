#include "dos_image.hxx"

#include "test_host.hxx"

#include <fstream>
#include <iterator>
#include <vector>

namespace
{
constexpr uint16_t StubSegment = 0x00C0;
constexpr uint16_t StubSize = 8;
constexpr uint16_t EnvironmentSegment = 0x0F00;
constexpr uint16_t MemoryTopSegment = 0xA000;
// Where the small DOS keeps the next free segment: the intra-application area of the BIOS data.
constexpr uint16_t NextFreeOffset = 0x04F0;

void InstallStubs()
{
    for ( uint16_t n = 0; n < 0x40; n++ )
    {
        // INT 69h, n, RETF 2: the far return keeps the flags the service set.
        const uint8_t stub[] = { 0xCD, 0x69, static_cast<uint8_t>( n ), 0xCA, 0x02, 0x00 };
        std::copy( stub, stub + sizeof stub, i8086::flat_address( StubSegment, static_cast<uint16_t>( n * StubSize ) ) );
        i8086::setmword( 0, static_cast<uint16_t>( n * 4 ), static_cast<uint16_t>( n * StubSize ) );
        i8086::setmword( 0, static_cast<uint16_t>( n * 4 + 2 ), StubSegment );
    }
}

void BuildPsp( uint16_t psp )
{
    i8086::setmword( psp, 0, 0x20CD ); // INT 20h
    i8086::setmword( psp, 2, MemoryTopSegment );
    i8086::setmword( psp, 0x2C, EnvironmentSegment );
    i8086::setmbyte( psp, 0x80, 0 );
    i8086::setmbyte( psp, 0x81, 0x0D );
    const char environment[] = "PATH=C:\\\0COMSPEC=C:\\COMMAND.COM\0\0\1\0C:\\PROGRAM.EXE";
    std::copy( environment, environment + sizeof environment, i8086::flat_address( EnvironmentSegment, 0 ) );
}

uint16_t Word( const std::vector<uint8_t> & image, size_t at )
{
    return at + 1 < image.size() ? static_cast<uint16_t>( image[ at ] | ( image[ at + 1 ] << 8 ) ) : 0;
}

bool LoadExe( const std::vector<uint8_t> & file, uint16_t psp )
{
    uint16_t last_page = Word( file, 2 ), pages = Word( file, 4 ), relocations = Word( file, 6 );
    size_t header = static_cast<size_t>( Word( file, 8 ) ) * 16;
    size_t end = static_cast<size_t>( pages ) * 512 - ( 0 == last_page ? 0 : 512 - last_page );
    end = std::min( end, file.size() ); // some headers claim a few bytes more than the file has
    uint16_t load = static_cast<uint16_t>( psp + 0x10 );
    if ( header > end || i8086::flat_linear( load, 0 ) + ( end - header ) > MemoryTopSegment * 16u )
        return false;
    std::copy( file.begin() + static_cast<std::ptrdiff_t>( header ), file.begin() + static_cast<std::ptrdiff_t>( end ),
               i8086::flat_address( load, 0 ) );
    size_t table = Word( file, 0x18 );
    for ( size_t i = 0; i < relocations; i++ )
    {
        uint16_t offset = Word( file, table + i * 4 ), segment = static_cast<uint16_t>( Word( file, table + i * 4 + 2 ) + load );
        i8086::setmword( segment, offset, static_cast<uint16_t>( i8086::mword( segment, offset ) + load ) );
    }
    cpu.ss = static_cast<uint16_t>( load + Word( file, 0x0E ) );
    cpu.sp = Word( file, 0x10 );
    cpu.cs = static_cast<uint16_t>( load + Word( file, 0x16 ) );
    cpu.ip = Word( file, 0x14 );
    i8086::setmword( 0, NextFreeOffset, static_cast<uint16_t>( load + ( end - header + 15 ) / 16 + Word( file, 0x0A ) ) );
    return true;
}

void Fail( uint16_t error )
{
    cpu.set_ax( error );
    cpu.set_carry( true );
}
} // namespace

bool LoadDosImage( const std::string & path )
{
    std::ifstream in( path, std::ios::binary );
    std::vector<uint8_t> file( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
    if ( file.size() < 2 )
        return false;
    ResetMachine();
    InstallStubs();
    BuildPsp( ProgramPspSegment );
    cpu.ds = cpu.es = ProgramPspSegment;
    cpu.fSyscallEnabled = true;
    cpu.fInterrupt = true;
    if ( 'M' == file[ 0 ] && 'Z' == file[ 1 ] )
        return LoadExe( file, ProgramPspSegment );
    if ( file.size() > 0xFF00 )
        return false;
    cpu.cs = cpu.ss = ProgramPspSegment;
    cpu.ip = 0x100;
    cpu.sp = 0xFFFE;
    std::copy( file.begin(), file.end(), i8086::flat_address( ProgramPspSegment, 0x100 ) );
    i8086::setmword( 0, NextFreeOffset, static_cast<uint16_t>( ProgramPspSegment + 0x1000 ) );
    return true;
}

void PlayMinimalDos( uint8_t interrupt )
{
    if ( 0x21 != interrupt )
        return;
    cpu.set_carry( false );
    switch ( cpu.ah() )
    {
        case 0x00:
        case 0x4C: // the end of the program
            g_host.program_ended = true;
            cpu.end_emulation();
            break;
        case 0x19: cpu.set_al( 2 ); break; // C:
        case 0x25:
            i8086::setmword( 0, static_cast<uint16_t>( cpu.al() * 4 ), cpu.get_dx() );
            i8086::setmword( 0, static_cast<uint16_t>( cpu.al() * 4 + 2 ), cpu.get_ds() );
            break;
        case 0x30:
            cpu.set_ax( 0x1E03 );
            cpu.set_bx( 0 );
            cpu.set_cx( 0 );
            break;
        case 0x35:
            cpu.set_bx( i8086::mword( 0, static_cast<uint16_t>( cpu.al() * 4 ) ) );
            cpu.set_es( i8086::mword( 0, static_cast<uint16_t>( cpu.al() * 4 + 2 ) ) );
            break;
        case 0x3E: break;
        case 0x3F: cpu.set_ax( 0 ); break;            // no input
        case 0x40: cpu.set_ax( cpu.get_cx() ); break; // output swallowed
        case 0x44:
            if ( cpu.get_bx() > 4 )
                Fail( 6 );
            else
                cpu.set_dx( 0x80D3 ); // a character device
            break;
        case 0x48:
        {
            uint16_t next = i8086::mword( 0, NextFreeOffset );
            uint32_t end = static_cast<uint32_t>( next ) + cpu.get_bx();
            if ( end > MemoryTopSegment )
            {
                Fail( 8 );
                cpu.set_bx( static_cast<uint16_t>( MemoryTopSegment - std::min<uint32_t>( next, MemoryTopSegment ) ) );
                break;
            }
            cpu.set_ax( next );
            i8086::setmword( 0, NextFreeOffset, static_cast<uint16_t>( end ) );
            break;
        }
        case 0x49:
        case 0x4A: break;
        default: Fail( 1 ); break; // no files, no devices
    }
}
