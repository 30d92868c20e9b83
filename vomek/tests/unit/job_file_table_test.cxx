// The job file table and the shared open file entries behind it, through the int 21h calls
// that programs make: duplicates share one entry and its position, an entry closes with the
// last of its handles in whatever order they close, a child's handles are references of its
// own, and a table that the program points anywhere never reaches outside the memory.

#include "dos_root_test.hxx"

#include "cpu/i8086.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21.hxx"
#include "dos/psp_fields.hxx"
#include "state/process_state.hxx"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
constexpr uint16_t ParentPsp = 0x2000;
constexpr uint16_t ChildPsp = 0x2100;
constexpr uint16_t DataSegment = 0x3000;

class JobFileTable : public DosRootTest
{
protected:
    void SetUp() override
    {
        SetUpRoot( "dos-jft" );
        i8086::setmword( ParentPsp, 0, PspInt20Instruction );
        OpenStandardDevices( ParentPsp );
        g_currentPSP = ParentPsp;
        cpu.set_ds( DataSegment );
    }
    uint16_t Call( uint8_t ah, uint8_t al = 0 )
    {
        cpu.set_ah( ah );
        cpu.set_al( al );
        handle_int_21( ah );
        return cpu.get_ax();
    }
    uint16_t Create( const char * name )
    {
        strcpy( (char *) i8086::flat_address( DataSegment, 0 ), name );
        cpu.set_dx( 0 );
        cpu.set_cx( 0 );
        return Call( 0x3c );
    }
    uint16_t Open( const char * name, uint8_t mode )
    {
        strcpy( (char *) i8086::flat_address( DataSegment, 0 ), name );
        cpu.set_dx( 0 );
        return Call( 0x3d, mode );
    }
    bool Close( uint16_t handle )
    {
        cpu.set_bx( handle );
        Call( 0x3e );
        return !cpu.get_carry();
    }
    uint16_t Duplicate( uint16_t handle )
    {
        cpu.set_bx( handle );
        return Call( 0x45 );
    }
    uint16_t Write( uint16_t handle, const char * text )
    {
        strcpy( (char *) i8086::flat_address( DataSegment, 0x100 ), text );
        cpu.set_bx( handle );
        cpu.set_dx( 0x100 );
        cpu.set_cx( (uint16_t) strlen( text ) );
        return Call( 0x40 );
    }
    uint32_t Position( uint16_t handle )
    {
        cpu.set_bx( handle );
        cpu.set_cx( 0 );
        cpu.set_dx( 0 );
        Call( 0x42, 1 );
        return ( (uint32_t) cpu.get_dx() << 16 ) | cpu.get_ax();
    }
    uint8_t TableByte( uint16_t psp, uint16_t handle ) { return *JobFileTableByte( psp, handle ); }
};
} // namespace

TEST_F( JobFileTable, DuplicatesNameOneEntryAndShareItsPosition )
{
    uint16_t h = Create( "SHARED.TXT" );
    uint16_t d = Duplicate( h );
    EXPECT_NE( h, d );
    EXPECT_EQ( TableByte( ParentPsp, h ), TableByte( ParentPsp, d ) );
    EXPECT_EQ( 2u, EntryOfHandle( h )->references );
    Write( d, "12345" );
    EXPECT_EQ( 5u, Position( h ) );

    cpu.set_bx( h );
    cpu.set_cx( 1 );
    Call( 0x46 ); // force-duplicate over standard output
    EXPECT_FALSE( cpu.get_carry() );
    EXPECT_EQ( 3u, EntryOfHandle( h )->references );
    Write( 1, "678" );
    EXPECT_EQ( 8u, Position( d ) );
}

TEST_F( JobFileTable, TheEntryClosesWithTheLastOfItsHandlesInEitherOrder )
{
    struct Case
    {
        bool originalFirst;
    } cases[] = { { true }, { false } };
    for ( const Case & c : cases )
    {
        uint16_t h = Create( "ORDER.TXT" );
        uint16_t d = Duplicate( h );
        uint8_t entry = TableByte( ParentPsp, h );
        uint16_t first = c.originalFirst ? h : d, second = c.originalFirst ? d : h;
        EXPECT_TRUE( Close( first ) );
        EXPECT_EQ( ClosedHandle, TableByte( ParentPsp, first ) );
        EXPECT_EQ( 5u, Write( second, "still" ) ) << "the other handle still writes";
        EXPECT_EQ( 1u, g_fileEntries[ entry ].references );
        EXPECT_TRUE( Close( second ) );
        EXPECT_EQ( 0u, g_fileEntries[ entry ].references );
        EXPECT_FALSE( g_fileEntries[ entry ].fp ) << "the stream closed with the last handle";
        EXPECT_FALSE( Close( second ) ) << "a closed handle is invalid";
        EXPECT_EQ( 6, cpu.get_ax() );
    }
}

TEST_F( JobFileTable, AChildsEndClosesOnlyItsOwnReferences )
{
    uint16_t h = Create( "KEPT.TXT" );
    uint16_t hidden = Open( "KEPT.TXT", 0x82 ); // bit 7: not inherited
    uint8_t entry = TableByte( ParentPsp, h );
    i8086::setmword( ChildPsp, 0, PspInt20Instruction );
    InheritHandles( ParentPsp, ChildPsp );
    EXPECT_EQ( entry, TableByte( ChildPsp, h ) );
    EXPECT_EQ( ClosedHandle, TableByte( ChildPsp, hidden ) );
    EXPECT_EQ( 2u, g_fileEntries[ entry ].references );
    EXPECT_EQ( 2u, EntryOfHandle( 1 )->references ) << "standard output is shared too";

    g_currentPSP = ChildPsp;
    EXPECT_EQ( 5u, Write( h, "child" ) );
    EXPECT_TRUE( Close( 1 ) ); // the child closes its standard output
    CloseAllHandles( ChildPsp );
    g_currentPSP = ParentPsp;

    EXPECT_EQ( 1u, g_fileEntries[ entry ].references );
    EXPECT_EQ( 5u, Position( h ) ) << "the parent's handle shares the child's position";
    EXPECT_EQ( StandardDevice::Output, EntryOfHandle( 1 )->device );
    EXPECT_EQ( 1u, EntryOfHandle( 1 )->references );
}

TEST_F( JobFileTable, ATablePointerOrSizeOfTheProgramsChoosingStaysInsideMemory )
{
    struct Case
    {
        uint16_t size, offset, segment;
    } cases[] = {
        { 0xffff, 0xffff, 0xffff }, // the table would reach past the end of the memory
        { 0, 0x18, ParentPsp },     // no handles at all
    };
    for ( const Case & c : cases )
    {
        i8086::setmword( ParentPsp, PspOffset::HandleArraySize, c.size );
        i8086::setmword( ParentPsp, PspOffset::HandleArrayPointer, c.offset );
        i8086::setmword( ParentPsp, PspOffset::HandleArrayPointer + 2, c.segment );
        for ( uint16_t handle : { (uint16_t) 0, (uint16_t) 1, (uint16_t) 0x7fff, (uint16_t) 0xfffe } )
        {
            Write( handle, "x" );
            if ( !JobFileTableByte( ParentPsp, handle ) )
            {
                EXPECT_TRUE( cpu.get_carry() ) << handle;
                EXPECT_EQ( 6, cpu.get_ax() ) << handle;
            }
        }
        Create( "NOROOM.TXT" );
        EXPECT_TRUE( cpu.get_carry() || JobFileTableByte( ParentPsp, cpu.get_ax() ) );
    }
}
