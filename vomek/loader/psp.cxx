// InitializePSP: the Program Segment Prefix DOS 3.30 lays down in front of every program.

#include "arena/memory_arena.hxx"
#include "cpu/i8086.hxx"
#include "host/moxtrace.hxx"
#include "loader/dos_formats.hxx"
#include "loader/loader.hxx"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// The tail and its carriage return must fit in the PSP's 127 bytes.
constexpr size_t MaxCommandTail = 126;
constexpr size_t FCBNameLength = 8;
constexpr size_t FCBExtensionLength = 3;
constexpr size_t MaxFCBArgument = 12;

uint32_t VectorOf( uint8_t n ) { return load16( memory + n * 4 ) | ( (uint32_t) load16( memory + n * 4 + 2 ) << 16 ); }

void BlankFCB( uint8_t * fcb )
{
    memset( fcb, 0, 16 );
    memset( fcb + 1, ' ', FCBNameLength + FCBExtensionLength );
}

void CopyUpper( uint8_t * to, const std::string & from )
{
    for ( size_t i = 0; i < from.size(); i++ )
        to[ i ] = (uint8_t) toupper( (unsigned char) from[ i ] );
}

// The first argument as NAME.EXT; drive letters are not interpreted.
void FillFirstFCB( uint8_t * fcb, const std::string & tail )
{
    size_t start = tail.find_first_not_of( ' ' );
    if ( std::string::npos == start )
        return;
    tracer.Trace( "  app arguments: '%s'\n", tail.c_str() + start );
    std::string word = tail.substr( start, tail.find( ' ', start ) - start );
    if ( word.size() > MaxFCBArgument )
        return;
    size_t dot = word.find( '.' );
    std::string name = word.substr( 0, dot );
    std::string extension = std::string::npos == dot ? std::string() : word.substr( dot + 1 );
    tracer.Trace( "  first fcb filename info: full_len %zd, name_len %zd, ext_len %zd\n", word.size(), name.size(),
                  extension.size() );
    if ( name.size() > FCBNameLength )
        return;
    CopyUpper( fcb + 1, name );
    CopyUpper( fcb + 1 + FCBNameLength, extension.substr( 0, FCBExtensionLength ) );
}
} // namespace

void DOSPSP::Trace() const
{
    tracer.Trace( "  PSP: %04x\n", (unsigned) ( ( reinterpret_cast<const uint8_t *>( this ) - memory ) / 16 ) );
    tracer.Trace( "    topOfMemory: %04x\n", topOfMemory );
    tracer.Trace( "    segParent: %04x\n", segParent );
    tracer.Trace( "    builtInClosed: %02x\n", builtInClosed );
    tracer.Trace( "    int22TerminateAddress: %04x:%04x\n", int22TerminateAddress >> 16, int22TerminateAddress & 0xffff );
    tracer.Trace( "    int23ControlBreak: %04x:%04x\n", int23ControlBreak >> 16, int23ControlBreak & 0xffff );
    tracer.Trace( "    int24CriticalError: %04x:%04x\n", int24CriticalError >> 16, int24CriticalError & 0xffff );
    tracer.Trace( "    command tail: len %u, '%.*s'\n", countCommandTail, (int) countCommandTail, (const char *) commandTail );
    tracer.Trace( "    handleArraySize: %u\n", handleArraySize );
    tracer.Trace( "    handleArrayPointer: %04x\n", handleArrayPointer );
    std::string map;
    char hex[ 4 ];
    for ( uint8_t handle : fileHandles )
    {
        snprintf( hex, sizeof hex, "%02x ", handle );
        map += hex;
    }
    tracer.Trace( "    handlemap: %s\n", map.c_str() );
    tracer.Trace( "    segEnvironment: %04x\n", segEnvironment );
}

void InitializePSP( uint16_t segment, const char * acAppArgs, uint8_t lenAppArgs, uint16_t segEnvironment )
{
    DOSPSP * psp = reinterpret_cast<DOSPSP *>( i8086::flat_address( segment, 0 ) );
    memset( psp, 0, sizeof *psp );
    psp->int20Code = 0x20cd;
    int index = FindAllocationEntry( segment );
    if ( -1 != index )
    {
        const DosAllocation & entry = g_allocEntries[ (size_t) index ];
        tracer.Trace( "  found allocation entry segment %04x para len %04x\n", entry.segment, entry.para_length );
        psp->topOfMemory = (uint16_t) ( segment + entry.para_length - 1 );
    }
    psp->comAvailable = 0xfeff;
    psp->int22TerminateAddress = VectorOf( 0x22 );
    psp->int23ControlBreak = VectorOf( 0x23 );
    psp->int24CriticalError = VectorOf( 0x24 );
    for ( uint8_t h = 0; h < sizeof psp->fileHandles; h++ )
        psp->fileHandles[ h ] = h < 5 ? h : 0xff;
    psp->segEnvironment = segEnvironment;
    psp->handleArraySize = sizeof psp->fileHandles;
    psp->handleArrayPointer = offsetof( DOSPSP, fileHandles ) | ( (uint32_t) segment << 16 );
    BlankFCB( psp->firstFCB );
    BlankFCB( psp->secondFCB );

    // The caller's text may be shorter than its count claims: never read past a terminator.
    size_t length = acAppArgs ? strnlen( acAppArgs, std::min<size_t>( lenAppArgs, MaxCommandTail ) ) : 0;
    std::string tail( acAppArgs ? acAppArgs : "", length );
    memcpy( psp->commandTail, tail.data(), tail.size() );
    psp->commandTail[ tail.size() ] = '\r';
    psp->countCommandTail = (uint8_t) tail.size();
    FillFirstFCB( psp->firstFCB, tail );
    psp->Trace();
}
