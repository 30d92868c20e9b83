#include "loader/exe_header.hxx"

#include "cpu/i8086.hxx"
#include "host/moxtrace.hxx"

namespace
{
constexpr uint16_t SignatureMZ = 0x5a4d;
constexpr uint16_t SignatureZM = 0x4d5a;
constexpr uint16_t MaxDosRelocTableOffset = 100;

void TraceExeHeader( const ExeHeader & head )
{
    struct Field
    {
        const char * label;
        uint16_t value;
    };
    const Field fields[] = {
        { "signature:", head.signature },
        { "bytes in last block:", head.bytes_in_last_block },
        { "blocks in file:", head.blocks_in_file },
        { "num relocs:", head.num_relocs },
        { "header paragraphs:", head.header_paragraphs },
        { "min extra paragraphs:", head.min_extra_paragraphs },
        { "max extra paragraphs:", head.max_extra_paragraphs },
        { "relative ss:", head.relative_ss },
        { "sp:", head.sp },
        { "checksum:", head.checksum },
        { "ip:", head.ip },
        { "relative cs:", head.relative_cs },
        { "reloc table offset:", head.reloc_table_offset },
        { "overlay_number:", head.overlay_number },
    };
    tracer.Trace( "  exe header:\n" );
    for ( const Field & f : fields )
        tracer.Trace( "    %-22s%04x = %u\n", f.label, f.value, f.value );
}
} // namespace

bool ReadExeHeader( ExecutableFile & file, ExeHeader & head )
{
    if ( !file.ReadAt( 0, &head, sizeof head ) )
    {
        tracer.Trace( "  can't read input executable head '%s', error %d\n", file.Name(), file.ReadError() );
        return false;
    }
    TraceExeHeader( head );
    if ( SignatureMZ != head.signature && SignatureZM != head.signature )
    {
        tracer.Trace( "  '%s' is not an MZ executable; signature %04x\n", file.Name(), head.signature );
        return false;
    }
    if ( head.reloc_table_offset > MaxDosRelocTableOffset )
    {
        tracer.Trace( "  probably not a 16-bit exe '%s'; head.reloc_table_offset: %u\n", file.Name(), head.reloc_table_offset );
        return false;
    }
    return true;
}

ExeImageLayout ExeImageFromHeader( const ExeHeader & head )
{
    int64_t fileImage = (int64_t) head.blocks_in_file * 512;
    if ( 0 != head.bytes_in_last_block )
        fileImage -= 512 - (int64_t) head.bytes_in_last_block;
    return { (int64_t) head.header_paragraphs * 16, fileImage };
}

bool ReadExeRelocations( ExecutableFile & file, const ExeHeader & head, std::vector<ExeRelocation> & relocations )
{
    relocations.resize( head.num_relocs );
    if ( head.num_relocs &&
         !file.ReadAt( head.reloc_table_offset, relocations.data(), relocations.size() * sizeof( ExeRelocation ) ) )
    {
        tracer.Trace( "  can't read input exe file '%s' relocation data, error %d\n", file.Name(), file.ReadError() );
        return false;
    }
    return true;
}

void ApplyExeRelocations( const std::vector<ExeRelocation> & relocations, uint16_t base, uint16_t amount )
{
    for ( const ExeRelocation & r : relocations )
    {
        uint16_t segment = (uint16_t) ( base + r.segment );
        i8086::setmword( segment, r.offset, (uint16_t) ( i8086::mword( segment, r.offset ) + amount ) );
    }
}
