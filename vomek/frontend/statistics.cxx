#include "frontend/statistics.hxx"

#include "cpu/i8086.hxx"
#include "host/moxtrace.hxx"

#include <cstdio>
#include <iterator>
#include <numeric>
#include <string>

void PrintPerformanceStatistics( uint64_t elapsed_ms, uint64_t total_cycles, uint64_t clock_rate, int exit_code )
{
    char number[ 27 ];
    printf( "\n" );
    printf( "elapsed milliseconds: %16s\n", CMoxTrace::RenderNumberWithCommas( (int64_t) elapsed_ms, number ) );
    // "8086 cycles:" or "80286 cycles:", counted from that processor's clock counts.
    std::string cycles_label = std::string( CpuModelName( cpu.model ) ) + " cycles:";
    printf( "%-18s%20s\n", cycles_label.c_str(), CMoxTrace::RenderNumberWithCommas( (int64_t) total_cycles, number ) );
    printf( "clock rate: " );
    if ( clock_rate )
        printf( "      %20s Hz\n", CMoxTrace::RenderNumberWithCommas( (int64_t) clock_rate, number ) );
    else
    {
        printf( "      %20s\n", "unbounded" );
        uint64_t ms = total_cycles / 4770;
        printf( "approx ms at 4.77Mhz: %16s  == ", CMoxTrace::RenderNumberWithCommas( (int64_t) ms, number ) );
        unsigned days = (unsigned) ( ( ms / 86'400'000 ) % 65536 );
        unsigned hours = (unsigned) ( ( ms % 86'400'000 ) / 3'600'000 );
        unsigned minutes = (unsigned) ( ( ms % 3'600'000 ) / 60'000 );
        unsigned seconds = (unsigned) ( ( ms % 60'000 ) / 1000 );
        printf( "%u days, %u hours, %u minutes, %u seconds, %llu milliseconds\n", days, hours, minutes, seconds,
                (unsigned long long) ( ms % 1000 ) );
    }
    printf( "unique first opcodes: %16zu\n", cpu.trace_opcode_usage() );
    // What translation leaves to the reference loop, in the opcode counts' units (a prefix is one).
    uint64_t opcodes = std::accumulate( std::begin( opcode_usage ), std::end( opcode_usage ), uint64_t { 0 } );
    uint64_t by_reference = opcodes - cpu.translated_opcodes();
    printf( "first opcodes run: %19s\n", CMoxTrace::RenderNumberWithCommas( (int64_t) opcodes, number ) );
    printf( "by the reference loop: %15s (%.2f%%)\n", CMoxTrace::RenderNumberWithCommas( (int64_t) by_reference, number ),
            opcodes ? 100.0 * (double) by_reference / (double) opcodes : 0.0 );
    printf( "app exit code:    %20d\n", exit_code );
}
