#include "dos/fcb.hxx"

#include "cpu/i8086.hxx"
#include "dos/paths.hxx"
#include "host/moxtrace.hxx"

#include <cstring>

namespace
{
// Record sizes from here on keep only three bytes of the random record number.
constexpr uint16_t LargeRecordSize = 64;

void TraceText( const char * label, const uint8_t * text, int length )
{
    char shown[ 9 ] = {};
    char hex[ 8 * 3 + 1 ] = {};
    for ( int i = 0; i < length; i++ )
    {
        shown[ i ] = ( text[ i ] >= 0x20 && text[ i ] < 0x7f ) ? (char) text[ i ] : '.';
        snprintf( hex + 3 * i, sizeof hex - 3 * i, "%02x ", text[ i ] );
    }
    tracer.Trace( "    %-12s '%s'  %s\n", label, shown, hex );
}
} // namespace

uint32_t DOSFCB::BlockSize() const { return (uint32_t) recSize * RecordsPerBlock; }

uint64_t DOSFCB::SequentialOffset() const { return ( (uint64_t) curBlock * RecordsPerBlock + curRecord ) * recSize; }

uint32_t DOSFCB::RandomRecordNumber() const
{
    uint32_t n = 0;
    memcpy( &n, recNumber, sizeof n );
    return recSize < LargeRecordSize ? n : ( n & 0xffffff );
}

void DOSFCB::SetRandomRecordNumber( uint32_t n ) { memcpy( recNumber, &n, recSize < LargeRecordSize ? 4 : 3 ); }

uint64_t DOSFCB::RandomOffset() const { return (uint64_t) RandomRecordNumber() * recSize; }

void DOSFCB::SetSequentialFromRandom()
{
    uint32_t record = RandomRecordNumber();
    curBlock = (uint16_t) ( record / RecordsPerBlock );
    curRecord = (uint8_t) ( record % RecordsPerBlock );
    tracer.Trace( "  fcb after SetSequentialFromRandom:\n" );
    Trace();
}

void DOSFCB::SetRandomFromSequential() { SetRandomRecordNumber( (uint32_t) curBlock * RecordsPerBlock + curRecord ); }

void DOSFCB::AdvanceSequential()
{
    curRecord++;
    if ( curRecord >= RecordsPerBlock )
    {
        curRecord = 0;
        curBlock++;
    }
}

void DOSFCB::TraceFirst16() const
{
    if ( !tracer.IsEnabled() )
        return;
    tracer.Trace( "  fcb first 16: %p\n", (const void *) this );
    tracer.Trace( "    drive        %u\n", drive );
    TraceText( "filename", name, 8 );
    TraceText( "ext", ext, 3 );
    tracer.Trace( "    curBlock     %u\n", curBlock );
    tracer.Trace( "    recSize      %u\n", recSize );
}

void DOSFCB::TraceFirst24() const
{
    if ( !tracer.IsEnabled() )
        return;
    TraceFirst16();
    tracer.Trace( "    fileSize     %u\n", fileSize );
    tracer.Trace( "    day:         %u\n", date & 0x1f );
    tracer.Trace( "    month:       %u\n", ( date >> 5 ) & 0xf );
    tracer.Trace( "    year -1980:  %u\n", date >> 9 );
    tracer.Trace( "    secs:        %u\n", ( time & 0x1f ) * 2 );
    tracer.Trace( "    minutes:     %u\n", ( time >> 5 ) & 0x3f );
    tracer.Trace( "    hours:       %u\n", time >> 11 );
}

void DOSFCB::Trace() const
{
    if ( !tracer.IsEnabled() )
        return;
    TraceFirst24();
    tracer.Trace( "    curRecord    %u\n", curRecord );
    tracer.Trace( "    recNumber    %u\n", RandomRecordNumber() );
}

DOSFCB * FcbAt( uint16_t segment, uint16_t offset )
{
    uint32_t start = i8086::flat_linear( segment, offset );
    if ( start + sizeof( DOSFCB ) > MemorySize )
    {
        tracer.Trace( "  ERROR: fcb at %04x:%04x lies beyond the emulated memory\n", segment, offset );
        return nullptr;
    }
    return reinterpret_cast<DOSFCB *>( memory + start );
}

bool FcbFileName( const uint8_t * nameFields, std::string & name )
{
    return GetDOSFilenameFromFCB( nameFields, name ) && std::string::npos == name.find_first_of( "\\/:" );
}

uint8_t FcbDrive( const DOSFCB & fcb ) { return DriveOfNumber( fcb.drive ); }

std::string OnFcbDrive( const DOSFCB & fcb, const std::string & name )
{
    return std::string( 1, (char) ( 'A' + FcbDrive( fcb ) ) ) + ":" + name;
}
