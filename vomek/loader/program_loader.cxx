// LoadBinary: .COM and MZ .EXE images into a fresh arena block behind their PSP.

#include "arena/memory_arena.hxx"
#include "cpu/i8086.hxx"
#include "host/moxtrace.hxx"
#include "loader/dos_formats.hxx"
#include "loader/exe_header.hxx"
#include "loader/executable_file.hxx"
#include "loader/loader.hxx"
#include "state/process_state.hxx"

#include <algorithm>
#include <cstring>
#include <vector>

bool g_IsIntelC45App = false;
LoadFailure g_lastLoadFailure = LoadFailure::Unloadable;

namespace
{
constexpr uint16_t PSPParagraphs = 0x10;

struct StartRegisters
{
    uint16_t ss, sp, cs, ip;
};

// Usable paragraphs of the block the arena just handed out.
uint32_t BlockParagraphs( uint16_t segment )
{
    int index = FindAllocationEntry( segment );
    return -1 == index ? 0 : g_allocEntries[ (size_t) index ].para_length - 1u;
}

void StoreStart( const StartRegisters & start, uint16_t * reg_ss, uint16_t * reg_sp, uint16_t * reg_cs, uint16_t * reg_ip )
{
    if ( reg_ss )
        *reg_ss = start.ss;
    if ( reg_sp )
        *reg_sp = start.sp;
    if ( reg_cs )
        *reg_cs = start.cs;
    if ( reg_ip )
        *reg_ip = start.ip;
}

void StartProgram( uint16_t psp, const StartRegisters & start )
{
    cpu.set_ss( start.ss );
    cpu.set_sp( start.sp );
    cpu.set_cs( start.cs );
    cpu.set_ip( start.ip );
    cpu.set_ds( psp );
    cpu.set_es( psp );
    cpu.set_ax( 0 );
}

uint16_t Abandon( uint16_t segment )
{
    FreeMemory( segment );
    return 0;
}

uint16_t LackOfMemory()
{
    g_lastLoadFailure = LoadFailure::InsufficientMemory;
    return 0;
}

// A .COM program gets all free memory: its stack starts at the top of its 64 KB segment.
uint16_t LoadCom( ExecutableFile & file, const char * acApp, const char * acAppArgs, uint8_t lenAppArgs, uint16_t segEnvironment,
                  bool setupRegs, uint16_t * reg_ss, uint16_t * reg_sp, uint16_t * reg_cs, uint16_t * reg_ip )
{
    uint16_t largest = 0;
    AllocateMemory( 0xffff, largest );
    uint32_t required = (uint32_t) ( ( std::min<uint64_t>( file.Size(), MaxComFileBytes ) + 0x100 + 15 ) / 16 );
    uint16_t psp = largest >= required ? AllocateMemory( largest, largest ) : 0;
    if ( 0 == psp )
    {
        tracer.Trace( "  insufficient ram available RAM to load .com, in paragraphs: %04x required, %04x available\n", required,
                      largest );
        return LackOfMemory();
    }
    InitializePSP( psp, acAppArgs, lenAppArgs, segEnvironment );
    tracer.Trace( "  loading com, ComSegment is %04x\n", psp );

    if ( 0 == file.Size() )
    {
        tracer.Trace( "can't read .com file '%s' into RAM -- it's empty\n", acApp );
        return Abandon( psp );
    }
    if ( !ReadComImage( file, i8086::flat_address( psp, 0x100 ) ) )
        return Abandon( psp );
    i8086::setmword( psp, 0xfffe, 0 ); // a final RET reaches the INT 20h at PSP:0000

    StartRegisters start { psp, 0xfffe, psp, 0x100 };
    if ( setupRegs )
    {
        StartProgram( psp, start );
        tracer.Trace( "  loaded %s, app segment %04x, ip %04x, sp %04x\n", acApp, psp, start.ip, start.sp );
    }
    else
    {
        StoreStart( start, reg_ss, reg_sp, reg_cs, reg_ip );
        tracer.Trace( "  loaded %s but didn't initialize registers, app segment %04x, ip %04x\n", acApp, psp, start.ip );
    }
    return psp;
}

// The load image's size, allowing for headers that disagree with the file; -1 when the header
// claims more header than the file holds.
int64_t ExeImageSize( const ExeImageLayout & layout, const ExecutableFile & file )
{
    int64_t fileSize = (int64_t) file.Size();
    int64_t imageSize = layout.fileImage - layout.codeStart;
    tracer.Trace( "  image size of code and initialized data: %lld, code starts at %lld\n", (long long) imageSize,
                  (long long) layout.codeStart );
    if ( layout.fileImage < fileSize )
    {
        int64_t difference = fileSize - layout.fileImage;
        if ( difference < 512 )
        {
            imageSize = fileSize - layout.codeStart;
            tracer.Trace(
                "  extending load image for an app for compatibility. file_size %lld, difference = %lld, imageSize %lld\n",
                (long long) fileSize, (long long) difference, (long long) imageSize );
        }
        else
            tracer.Trace( "  the exe file size is really big for some reason; ignoring\n" );
    }
    else if ( fileSize < layout.fileImage )
    {
        imageSize = fileSize - layout.codeStart;
        tracer.Trace( "  reducing load image for an app for compatibility. file_size %lld, imageSize + codeStart %lld\n",
                      (long long) fileSize, (long long) layout.fileImage );
    }
    if ( imageSize < 0 )
        tracer.Trace( "  the exe header of %lld bytes is larger than the file '%s'\n", (long long) layout.codeStart, file.Name() );
    return imageSize;
}

// Memory for the PSP, the image and min_extra_paragraphs, more if the header asks and it is free.
// The sums stay unwrapped: a minimum beyond what a block can hold is a lack of memory, as DOS
// has it, not a small request.
uint16_t AllocateExeBlock( const ExeHeader & head, uint32_t image_paragraphs )
{
    uint32_t required = PSPParagraphs + image_paragraphs + head.min_extra_paragraphs;
    tracer.Trace( "  image_paragraphs: %04x\n", image_paragraphs );
    tracer.Trace( "  required_paragraphs: %04x\n", required );
    uint32_t requested = 0xffff;
    if ( 0xffff != head.max_extra_paragraphs )
    {
        requested = PSPParagraphs + head.min_extra_paragraphs + head.max_extra_paragraphs + image_paragraphs;
        if ( requested > 0xffff )
        {
            requested = 0xffff;
            tracer.Trace( "  adjusted requested_paragraphs %04x\n", requested );
        }
    }
    uint16_t largest = 0;
    uint16_t psp = AllocateMemory( (uint16_t) requested, largest );
    if ( 0 != psp )
        return psp;
    if ( largest < required )
    {
        tracer.Trace( "  insufficient RAM. required_paragraphs > image_paragraphs %04x > %04x\n", required, largest );
        return LackOfMemory();
    }
    psp = AllocateMemory( largest, largest );
    if ( 0 == psp )
    {
        tracer.Trace( "  insufficient RAM to load data segment for .exe\n" );
        return LackOfMemory();
    }
    return psp;
}

// A relocation must patch a word of the program's own block.
bool RelocationsInsideBlock( const std::vector<ExeRelocation> & relocations, uint16_t loadSegment, uint32_t blockEndLinear )
{
    for ( size_t i = 0; i < relocations.size(); i++ )
    {
        uint32_t target = ( (uint32_t) loadSegment + relocations[ i ].segment ) * 16 + relocations[ i ].offset;
        if ( target + 2 > blockEndLinear )
        {
            tracer.Trace( "  relocation %zu at %04x:%04x points outside the program's memory\n", i, relocations[ i ].segment,
                          relocations[ i ].offset );
            return false;
        }
    }
    return true;
}

uint16_t LoadExe( ExecutableFile & file, const char * acApp, const char * acAppArgs, uint8_t lenAppArgs, uint16_t segEnvironment,
                  bool setupRegs, uint16_t * reg_ss, uint16_t * reg_sp, uint16_t * reg_cs, uint16_t * reg_ip )
{
    g_IsIntelC45App = CheckForIntelC45App( acApp );
    tracer.Trace( "  is this probably an Intel C 4.5 app? %s\n", g_IsIntelC45App ? "yes" : "no" );

    ExeHeader head {};
    if ( !ReadExeHeader( file, head ) )
        return 0;
    ExeImageLayout layout = ExeImageFromHeader( head );
    int64_t imageSize = ExeImageSize( layout, file );
    if ( imageSize < 0 )
        return 0;
    uint64_t image_paragraphs = ( (uint64_t) imageSize + 15 ) / 16;
    if ( image_paragraphs + PSPParagraphs > g_segHardware )
    {
        tracer.Trace( "  the load image of %lld bytes is larger than DOS memory\n", (long long) imageSize );
        return LackOfMemory();
    }

    uint16_t psp = AllocateExeBlock( head, (uint32_t) image_paragraphs );
    if ( 0 == psp )
        return 0;
    uint32_t blockParagraphs = BlockParagraphs( psp );
    if ( blockParagraphs < image_paragraphs + PSPParagraphs )
    {
        tracer.Trace( "  insufficient RAM: the image needs %04llx paragraphs, the block has %04x\n",
                      (unsigned long long) ( image_paragraphs + PSPParagraphs ), blockParagraphs );
        Abandon( psp );
        return LackOfMemory();
    }

    tracer.Trace( "  loading exe, DataSegment is %04x\n", psp );
    InitializePSP( psp, acAppArgs, lenAppArgs, segEnvironment );
    tracer.Trace( "  loading app %s\n", acApp );
    tracer.Trace( "  looks like an MZ exe... size from blocks %u, bytes in last block %u\n", head.blocks_in_file,
                  head.bytes_in_last_block );

    uint16_t loadSegment = (uint16_t) ( psp + PSPParagraphs );

    if ( !file.ReadAt( (uint64_t) layout.codeStart, i8086::flat_address( loadSegment, 0 ), (size_t) imageSize ) )
    {
        tracer.Trace( "  can't read input exe file '%s' image, error %d\n", acApp, file.ReadError() );
        return Abandon( psp );
    }
    std::vector<ExeRelocation> relocations;
    if ( !ReadExeRelocations( file, head, relocations ) ||
         !RelocationsInsideBlock( relocations, loadSegment, ( (uint32_t) psp + blockParagraphs ) * 16 ) )
        return Abandon( psp );
    ApplyExeRelocations( relocations, loadSegment, loadSegment );

    tracer.Trace( "  start of the code:\n" );
    tracer.ShowBinaryData( i8086::flat_address( loadSegment, 0 ), std::min<int64_t>( imageSize, 256 ), 4 );

    StartRegisters start { (uint16_t) ( loadSegment + head.relative_ss ), head.sp, (uint16_t) ( loadSegment + head.relative_cs ),
                           head.ip };
    if ( setupRegs )
    {
        StartProgram( psp, start );
        tracer.Trace( "  loaded %s CS: %04x, SS: %04x, DS: %04x, SP: %04x, IP: %04x\n", acApp, start.cs, start.ss, psp, start.sp,
                      start.ip );
    }
    else
    {
        StoreStart( start, reg_ss, reg_sp, reg_cs, reg_ip );
        tracer.Trace( "  loaded %s suspended (mode 1), cs %04x, ip %04x, ss %04x, sp %04x\n", acApp, start.cs, start.ip, start.ss,
                      start.sp );
    }
    return psp;
}
} // namespace

uint16_t LoadBinary( const char * acApp, const char * acAppArgs, uint8_t lenAppArgs, uint16_t segEnvironment, bool setupRegs,
                     uint16_t * reg_ss, uint16_t * reg_sp, uint16_t * reg_cs, uint16_t * reg_ip, bool bootSectorLoad )
{
    g_lastLoadFailure = LoadFailure::Unloadable;
    if ( bootSectorLoad )
        return LoadAsBootSector( acApp, acAppArgs, lenAppArgs, segEnvironment );

    ExecutableFile file( acApp );
    if ( !file.IsOpen() )
    {
        tracer.Trace( "  can't open input executable '%s', error %d\n", acApp, file.OpenError() );
        return 0;
    }
    if ( IsBinaryCOM( acApp, file ) )
        return LoadCom( file, acApp, acAppArgs, lenAppArgs, segEnvironment, setupRegs, reg_ss, reg_sp, reg_cs, reg_ip );
    return LoadExe( file, acApp, acAppArgs, lenAppArgs, segEnvironment, setupRegs, reg_ss, reg_sp, reg_cs, reg_ip );
}

bool CheckForIntelC45App( const char * file )
{
    ExecutableFile exe( file );
    char tail[ 8 ];
    return exe.IsOpen() && exe.Size() > 1000 && exe.ReadAt( exe.Size() - 16, tail, sizeof tail ) &&
        0 == memcmp( tail, " instruc", sizeof tail );
}
