#include "machine/interrupt_usage.hxx"

#include "host/moxtrace.hxx"
#include "machine/interrupt_dispatch.hxx"
#include "machine/interrupt_names.hxx"

#include <algorithm>

std::vector<IntCalled> g_InterruptsCalled;

void TrackInterruptsCalled( uint8_t interrupt_num, uint8_t ah, bool ah_used )
{
    auto entry = std::find_if( g_InterruptsCalled.begin(), g_InterruptsCalled.end(),
                               [ & ]( const IntCalled & e ) { return e.i == interrupt_num && ( !ah_used || e.c == ah ); } );
    if ( entry != g_InterruptsCalled.end() )
        entry->calls++;
    else
        g_InterruptsCalled.push_back( { interrupt_num, ah_used ? (uint16_t) ah : (uint16_t) 0xffff, 1 } );
}

bool compare_int_entries( const IntCalled & a, const IntCalled & b ) { return a.i != b.i ? a.i < b.i : a.c < b.c; }

void TraceInterruptUsage()
{
    std::sort( g_InterruptsCalled.begin(), g_InterruptsCalled.end(), compare_int_entries );
    tracer.Trace( "Interrupt usage by the app:\n" );
    tracer.Trace( "  int     ah       calls    name\n" );
    for ( const IntCalled & e : g_InterruptsCalled )
    {
        // An entry counted without AH (FFFFh) must not pick up a function named for AH = FFh.
        const IntInfo * row = 0xffff == e.c ? nullptr : FindInterruptWithAH( e.i, (uint8_t) e.c );
        if ( row )
            tracer.Trace( "   %02x     %02x  %10u    %s\n", e.i, e.c, e.calls, row->name );
        else
            tracer.Trace( "   %02x         %10u    %s\n", e.i, e.calls, get_interrupt_string_no_ah( e.i ) );
    }
}
