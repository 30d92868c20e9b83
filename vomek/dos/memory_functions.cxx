// Int 21h 48h, 49h, 4Ah and 58h: the DOS memory functions on top of the arena.

#include "arena/memory_arena.hxx"
#include "cpu/i8086.hxx"
#include "host/moxtrace.hxx"

namespace
{
enum class DosError : uint16_t
{
    ArenaTrashed = 7,
    InsufficientMemory = 8,
    InvalidBlock = 9,
};

void Fail( DosError error )
{
    cpu.set_carry( true );
    cpu.set_ax( (uint16_t) error );
}
} // namespace

void DosAllocateMemory()
{
    uint16_t largest = 0;
    uint16_t segment = AllocateMemory( cpu.get_bx(), largest );
    if ( 0 == segment )
    {
        Fail( DosError::InsufficientMemory );
        cpu.set_bx( largest );
        return;
    }
    cpu.set_carry( false );
    cpu.set_ax( segment );
}

void DosFreeMemory()
{
    if ( 0 == cpu.get_es() )
    {
        cpu.set_carry( false );
        return;
    }
    if ( FreeMemory( cpu.get_es() ) )
        cpu.set_carry( false );
    else
        Fail( DosError::ArenaTrashed );
}

// A block that is not in the table answers error 9 (invalid memory block address), as DOS does.
void DosResizeMemory()
{
    uint16_t maximum = 0;
    switch ( ResizeMemory( cpu.get_es(), cpu.get_bx(), maximum ) )
    {
        case ResizeResult::Resized: cpu.set_carry( false ); break;
        case ResizeResult::TooLarge:
            Fail( DosError::InsufficientMemory );
            cpu.set_bx( maximum );
            break;
        case ResizeResult::NotFound:
            Fail( DosError::InvalidBlock );
            cpu.set_bx( 0 );
            break;
    }
}

// First fit is the only strategy; a request to change it is only noted.
void DosAllocationStrategy()
{
    if ( 0 == cpu.al() )
    {
        cpu.set_bl( 0 );
        cpu.set_carry( false );
    }
    else if ( 1 == cpu.al() )
    {
        tracer.Trace( " set memory allocation strategy to %u\n", cpu.bl() );
        cpu.set_carry( false );
    }
    else
        cpu.set_carry( true );
}
