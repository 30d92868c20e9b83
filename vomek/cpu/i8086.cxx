// CPU state, FLAGS word, interrupt entry and run control.

#include "cpu/i8086.hxx"

#include "host/moxtrace.hxx"

uint8_t memory[ MemorySize ];
std::atomic<uint32_t> g_State { 0 };
uint64_t opcode_usage[ 256 ];
i8086 cpu;

i8086::i8086()
    : ax( 0 ),
      bx( 0 ),
      cx( 0 ),
      dx( 0 ),
      si( 0 ),
      di( 0 ),
      bp( 0 ),
      sp( 0 ),
      ip( 0 ),
      es( 0 ),
      cs( 0 ),
      ss( 0 ),
      ds( 0 ),
      flags( 0 ),
      prefix_segment_override( 0xFF ),
      prefix_repeat_opcode( 0xFF ),
      fCarry( false ),
      fParityEven( false ),
      fAuxCarry( false ),
      fZero( false ),
      fSign( false ),
      fTrap( false ),
      fInterrupt( false ),
      fDirection( false ),
      fOverflow( false ),
      fIgnoreTrap( false ),
      fSyscallEnabled( false ),
      reg8_pointers { reinterpret_cast<uint8_t *>( &ax ),     reinterpret_cast<uint8_t *>( &cx ),
                      reinterpret_cast<uint8_t *>( &dx ),     reinterpret_cast<uint8_t *>( &bx ),
                      reinterpret_cast<uint8_t *>( &ax ) + 1, reinterpret_cast<uint8_t *>( &cx ) + 1,
                      reinterpret_cast<uint8_t *>( &dx ) + 1, reinterpret_cast<uint8_t *>( &bx ) + 1 },
      reg16_pointers { &ax, &cx, &dx, &bx, &sp, &bp, &si, &di },
      cycles( 0 ),
      model( CpuModel::I8086 ),
      flags_always_set( FlagsAlwaysSet ),
      fault_ip( 0 ),
      msw( 0 ),
      gdtr_limit( 0 ),
      idtr_limit( 0 ),
      gdtr_base( 0 ),
      idtr_base( 0 )
{}

void i8086::set_model( CpuModel m )
{
    model = m;
    flags_always_set = CpuModel::I8086 == m ? FlagsAlwaysSet : FlagsAlwaysSet80286;
    // The 286 resets with MSW FFF0h (the reserved bits read as 1) and the IDT at 0, limit 3FFh.
    msw = CpuModel::I8086 == m ? 0 : 0xFFF0;
    idtr_base = 0;
    idtr_limit = CpuModel::I8086 == m ? 0 : 0x3FF;
    gdtr_base = 0;
    gdtr_limit = 0;
    linear_mask = LinearAddressMask;
}

void i8086::set_a20( bool on )
{
    if ( CpuModel::I80286 == model )
        linear_mask = on ? LinearAddressMaskA20 : LinearAddressMask;
}

void i8086::materializeFlags()
{
    uint16_t f = flags_always_set;
    if ( fCarry )
        f |= FlagCarry;
    if ( fParityEven )
        f |= FlagParity;
    if ( fAuxCarry )
        f |= FlagAuxCarry;
    if ( fZero )
        f |= FlagZero;
    if ( fSign )
        f |= FlagSign;
    if ( fTrap )
        f |= FlagTrap;
    if ( fInterrupt )
        f |= FlagInterrupt;
    if ( fDirection )
        f |= FlagDirection;
    if ( fOverflow )
        f |= FlagOverflow;
    flags = f;
}

void i8086::unmaterializeFlags()
{
    fCarry = flags & FlagCarry;
    fParityEven = flags & FlagParity;
    fAuxCarry = flags & FlagAuxCarry;
    fZero = flags & FlagZero;
    fSign = flags & FlagSign;
    fTrap = flags & FlagTrap;
    fInterrupt = flags & FlagInterrupt;
    fDirection = flags & FlagDirection;
    fOverflow = flags & FlagOverflow;
}

// The 286 finds its vectors in the table IDTR names, 0 and 3FFh after reset, which LIDT moves
// in real mode too. A vector beyond the table's limit raises a double fault (interrupt 8); with
// that beyond it as well the processor shuts down, which a PC AT turns into a reset: here the
// run ends. Returns the vector's physical address; above the memory there is, nothing answers.
uint32_t i8086::interrupt_entry_80286( uint8_t vector ) const
{
    constexpr uint8_t DoubleFaultVector = 8;
    constexpr uint32_t PhysicalMask = 0xFFFFFF;
    auto beyond_limit = [ this ]( uint8_t n ) { return n * 4u + 3 > idtr_limit; };
    if ( beyond_limit( vector ) )
    {
        if ( beyond_limit( DoubleFaultVector ) )
            i8086_hard_exit( "fatal error: the 80286 shut down: an interrupt vector lies beyond the interrupt table's limit\n" );
        vector = DoubleFaultVector;
    }
    uint32_t entry = ( idtr_base + vector * 4u ) & PhysicalMask;
    return a20() ? entry : entry & ~( LinearAddressMask + 1 );
}

void i8086::op_interrupt( uint8_t vector, uint8_t instruction_length )
{
    if ( g_State.load( std::memory_order_relaxed ) & stateTraceInstructions )
        tracer.Trace( "op_interrupt num %#x, length %d\n", vector, instruction_length );

    uint32_t entry = CpuModel::I80286 == model ? interrupt_entry_80286( vector ) : vector * 4u;
    materializeFlags();
    push( flags );
    fTrap = false;
    fInterrupt = false;
    push( cs );
    push( static_cast<uint16_t>( ip + instruction_length ) );

    auto entry_byte = [ entry ]( uint32_t at ) -> uint16_t { return entry + at < AddressableEnd ? memory[ entry + at ] : 0xFF; };
    auto entry_word = [ & ]( uint32_t at ) { return static_cast<uint16_t>( entry_byte( at ) | entry_byte( at + 1 ) << 8 ); };
    ip = entry_word( 0 );
    cs = entry_word( 2 );

    if ( 0 == ip && 0 == cs )
    {
        tracer.Trace( "probable app bug: invoking interrupt %02x, which has a vector of 0:0\n", vector );
        i8086_hard_exit( "fatal error: interrupt vector points to 0:0\n" );
    }
}

bool i8086::external_interrupt( uint8_t vector )
{
    if ( !fInterrupt || fTrap )
        return false;
    op_interrupt( vector, 0 );
    return true;
}

void i8086::trace_instructions( bool on )
{
    if ( on )
        g_State.fetch_or( stateTraceInstructions );
    else
        g_State.fetch_and( ~stateTraceInstructions );
}

void i8086::end_emulation() { g_State.fetch_or( stateEndEmulation ); }

void i8086::exit_emulate_early() { g_State.fetch_or( stateExitEmulateEarly ); }
