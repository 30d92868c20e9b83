// The instruction trace line and the opcode statistics.

#include "cpu/i8086.hxx"
#include "cpu/mox8086d.hxx"
#include "host/moxtrace.hxx"

void i8086::reset_disassembler() { g_Disassembler.ClearLastIP(); }

void i8086::trace_state()
{
    const uint8_t * pcode = flat_address8( cs, ip );
    const char * text = g_Disassembler.Disassemble( pcode, model );

    // O D I T S Z A P C, uppercase when set.
    const bool set[ 9 ] = { fOverflow, fDirection, fInterrupt, fTrap, fSign, fZero, fAuxCarry, fParityEven, fCarry };
    const char letters[ 9 ] = { 'o', 'd', 'i', 't', 's', 'z', 'a', 'p', 'c' };
    char flag_text[ 10 ];
    for ( int i = 0; i < 9; i++ )
        flag_text[ i ] = set[ i ] ? static_cast<char>( letters[ i ] - 'a' + 'A' ) : letters[ i ];
    flag_text[ 9 ] = 0;

    tracer.TraceQuiet( "ip %4x, opc %02x %02x %02x %02x %02x, ax %04x, bx %04x, cx %04x, dx %04x, di %04x, "
                       "si %04x, ds %04x, es %04x, cs %04x, ss %04x, bp %04x, sp %04x, %s, %s ; %u\n",
                       ip, pcode[ 0 ], pcode[ 1 ], pcode[ 2 ], pcode[ 3 ], pcode[ 4 ], ax, bx, cx, dx, di, si, ds, es, cs, ss, bp,
                       sp, flag_text, text, g_Disassembler.BytesConsumed() );
}

size_t i8086::trace_opcode_usage()
{
    settle_opcode_counts();
    size_t used = 0;
    for ( size_t i = 0; i < 256; i++ )
    {
        if ( 0 != opcode_usage[ i ] )
        {
            tracer.Trace( "%02x: %llu\n", static_cast<unsigned>( i ), static_cast<unsigned long long>( opcode_usage[ i ] ) );
            used++;
        }
    }
    tracer.Trace( "number of unique first opcodes: %u\n", static_cast<unsigned>( used ) );
    return used;
}
