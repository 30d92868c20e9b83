#include "arena/memory_arena.hxx"
#include "cpu/i8086.hxx"
#include "host/moxtrace.hxx"
#include "loader/executable_file.hxx"
#include "loader/loader.hxx"

namespace
{
constexpr uint16_t BootSectorParagraphs = 4096; // 64 KB
constexpr uint16_t BootSegment = 0x07c0;        // where a BIOS puts the boot sector
constexpr uint64_t BootSectorBytes = 512;
} // namespace

uint16_t LoadAsBootSector( const char * acApp, const char * acAppArgs, uint8_t lenAppArgs, uint16_t segEnvironment )
{
    uint16_t largest = 0;
    uint16_t segment = AllocateMemory( BootSectorParagraphs, largest );
    if ( 0 == segment )
    {
        tracer.Trace( "  insufficient ram available RAM to load boot sector, in paragraphs: %04x required, %04x available\n",
                      BootSectorParagraphs, largest );
        g_lastLoadFailure = LoadFailure::InsufficientMemory;
        return 0;
    }
    tracer.Trace( "  loading boot sector, BSSegment is %04x\n", segment );
    InitializePSP( segment, acAppArgs, lenAppArgs, segEnvironment );

    ExecutableFile file( acApp );
    if ( !file.IsOpen() )
    {
        tracer.Trace( "error: can't open boot sector file %s, error %d\n", acApp, file.OpenError() );
        FreeMemory( segment );
        return 0;
    }
    if ( BootSectorBytes != file.Size() )
    {
        tracer.Trace( "error: boot sector file %s isn't 512 bytes\n", acApp );
        FreeMemory( segment );
        return 0;
    }
    if ( !file.ReadAt( 0, i8086::flat_address( BootSegment, 0 ), BootSectorBytes ) )
    {
        tracer.Trace( "error: can't read boot sector file %s into RAM, error %d\n", acApp, file.ReadError() );
        FreeMemory( segment );
        return 0;
    }

    cpu.set_cs( BootSegment );
    cpu.set_ds( BootSegment );
    cpu.set_es( BootSegment );
    cpu.set_ss( BootSegment );
    cpu.set_ip( 0 );
    cpu.set_sp( 0xffff );
    tracer.Trace( "  loaded %s, app segment %04x, ip %04x, sp %04x\n", acApp, BootSegment, cpu.get_ip(), cpu.get_sp() );
    return segment;
}
