#include "host/mox_kslog.hxx"

#include "host/moxtrace.hxx"

#include <cstdio>
#include <cstdlib>
#include <string>

CKeyStrokes g_keyStrokes;

void CKeyStrokes::ConsumeNext()
{
    if ( !keys.empty() )
        keys.erase( keys.begin() );
}

void CKeyStrokes::Append( uint16_t key )
{
    if ( ksm_Write != ksmode )
        return;
    tracer.Trace( "pushing char %04x onto the keystroke log\n", key );
    keys.push_back( key );
}

void CKeyStrokes::Restore()
{
    FILE * fp = fopen( KeystrokeFileName, "rb" );
    if ( !fp )
    {
        tracer.Trace( "error: can't find %s to read it\n", KeystrokeFileName );
        return;
    }
    std::string text;
    char buffer[ 4096 ];
    size_t got;
    while ( ( got = fread( buffer, 1, sizeof buffer, fp ) ) > 0 )
        text.append( buffer, got );
    fclose( fp );

    // Records are exactly four hex digits; a trailing partial record is ignored.
    size_t count = text.size() / 4;
    tracer.Trace( "keystroke file length: %ld, count %zd\n", (long) text.size(), count );
    for ( size_t i = 0; i < count; i++ )
    {
        std::string record = text.substr( i * 4, 4 );
        uint16_t key = (uint16_t) strtoul( record.c_str(), nullptr, 16 );
        tracer.Trace( "read key %04x\n", key );
        keys.push_back( key );
    }
}

void CKeyStrokes::Persist()
{
    if ( ksm_Write != ksmode || persisted )
        return;
    persisted = true;
    tracer.Trace( "persisting %zd keystrokes\n", keys.size() );
    FILE * fp = fopen( KeystrokeFileName, "wb" );
    if ( !fp )
    {
        tracer.Trace( "error: can't create file %s\n", KeystrokeFileName );
        return;
    }
    for ( uint16_t key : keys )
        fprintf( fp, "%04x", key );
    fclose( fp );
}
