// Int 21h 4B03h: an overlay image goes where the program says, relocated by its factor.

#include "cpu/i8086.hxx"
#include "host/moxtrace.hxx"
#include "loader/dos_formats.hxx"
#include "loader/exe_header.hxx"
#include "loader/executable_file.hxx"
#include "loader/loader.hxx"

#include <vector>

namespace
{
constexpr uint64_t OneMegabyte = 0x100000;
constexpr uint16_t OverlayFailed = 1;

// The program chooses the address, so the image must at least stay inside the first megabyte.
bool FitsBelowOneMegabyte( uint16_t segment, uint64_t bytes )
{
    if ( (uint64_t) segment * 16 + bytes <= OneMegabyte )
        return true;
    tracer.Trace( "  the overlay image of %llu bytes doesn't fit at segment %04x\n", (unsigned long long) bytes, segment );
    return false;
}

uint16_t LoadComOverlay( ExecutableFile & file, uint16_t CodeSegment )
{
    if ( !FitsBelowOneMegabyte( CodeSegment, file.Size() ) || !ReadComImage( file, i8086::flat_address( CodeSegment, 0 ) ) )
        return OverlayFailed;
    return 0;
}

uint16_t LoadExeOverlay( ExecutableFile & file, uint16_t CodeSegment, uint16_t segRelocationFactor )
{
    ExeHeader head {};
    if ( !ReadExeHeader( file, head ) )
        return OverlayFailed;
    ExeImageLayout layout = ExeImageFromHeader( head );
    int64_t imageSize = layout.fileImage - layout.codeStart;
    if ( imageSize < 0 || !FitsBelowOneMegabyte( CodeSegment, (uint64_t) imageSize ) ||
         !file.ReadAt( (uint64_t) layout.codeStart, i8086::flat_address( CodeSegment, 0 ), (size_t) imageSize ) )
    {
        tracer.Trace( "  can't read input exe file '%s' image, error %d\n", file.Name(), file.ReadError() );
        return OverlayFailed;
    }
    std::vector<ExeRelocation> relocations;
    if ( !ReadExeRelocations( file, head, relocations ) )
        return OverlayFailed;
    ApplyExeRelocations( relocations, CodeSegment, segRelocationFactor );
    return 0;
}
} // namespace

uint16_t LoadOverlay( const char * app, uint16_t CodeSegment, uint16_t segRelocationFactor )
{
    tracer.Trace( "  in LoadOverlay\n" );
    ExecutableFile file( app );
    if ( !file.IsOpen() )
    {
        tracer.Trace( "can't open executable file '%s', error %d\n", app, file.OpenError() );
        return OverlayFailed;
    }
    if ( IsBinaryCOM( app, file ) )
        return LoadComOverlay( file, CodeSegment );
    return LoadExeOverlay( file, CodeSegment, segRelocationFactor );
}
