// Int 21h drives and disk transfer area, interrupt vectors, date and time, version and
// settings, IOCTL and the PSP functions.

#include "cpu/i8086.hxx"
#include "cpu/memory_map.hxx"
#include "dos/dos_errors.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21_services.hxx"
#include "dos/paths.hxx"
#include "dos/psp_fields.hxx"
#include "host/host_files.hxx"
#include "host/local_time.hxx"
#include "host/mox_con.hxx"
#include "host/moxtrace.hxx"
#include "state/process_state.hxx"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// DosSetInterruptVector ends the run rather than let a program replace this vector.
constexpr uint8_t HostTrapVector = 0x69;
// One drive per letter, numbered from 0 for A to 25 for Z.
constexpr uint8_t DriveCount = 26;

// The vector table starts at 0000:0000 with four bytes per vector, the offset first and the
// segment after it. Vector 21h thus has its offset at 0084h and its segment at 0086h.
uint16_t VectorOffset( uint8_t n ) { return i8086::mword( 0, (uint16_t) ( n * 4 ) ); }
uint16_t VectorSegment( uint8_t n ) { return i8086::mword( 0, (uint16_t) ( n * 4 + 2 ) ); }

bool DrivePresent( uint8_t drive ) { return drive <= HighestDrivePresent(); }
} // namespace

void DosFlushAllFiles()
{
    FlushAllFiles();
    SetDosSuccess();
}

void DosSelectDisk()
{
    uint8_t highest = HighestDrivePresent();
    cpu.set_al( highest );
    // AL is already set here, so a DL of 26 or more leaves the default drive as it was, yet the
    // caller still gets the highest drive.
    if ( cpu.dl() >= DriveCount )
    {
        tracer.Trace( "  drive is out of range: %u\n", cpu.dl() );
        return;
    }
    g_dosFileSystem.SelectDrive( cpu.dl() );
    tracer.Trace( "  new default drive: '%c'. highest drive present: %d\n", 'A' + get_current_drive(), highest );
}

void DosGetDefaultDrive()
{
    uint8_t drive = get_current_drive();
    cpu.set_al( drive );
    tracer.Trace( "  returning default drive as '%c', # %d\n", 'A' + drive, drive );
}

void DosSetDiskTransferAddress()
{
    tracer.Trace( "  set disk transfer address updated from %04x:%04x to %04x:%04x\n", g_diskTransferSegment,
                  g_diskTransferOffset, cpu.get_ds(), cpu.get_dx() );
    // The address is kept in the process state, not in emulated memory, and
    // DosGetDiskTransferAddress hands back the same pair.
    g_diskTransferSegment = cpu.get_ds();
    g_diskTransferOffset = cpu.get_dx();
}

void DosGetDiskTransferAddress()
{
    cpu.set_es( g_diskTransferSegment );
    cpu.set_bx( g_diskTransferOffset );
    tracer.Trace( "  what's your dta what's your dta? %04x:%04x\n", g_diskTransferSegment, g_diskTransferOffset );
}

void DosGetDriveAllocation()
{
    // DL counts from 1 for A, and 0 means the default drive. Zero minus one wraps to 255 in eight
    // bits, which fails the range test below and so selects the default, as does a DL above 26.
    uint8_t drive = (uint8_t) ( cpu.dl() - 1 );
    if ( drive >= DriveCount )
        drive = get_current_drive();
    if ( DrivePresent( drive ) )
    {
        cpu.set_al( 8 );
        // A fixed geometry, whatever the host disk holds: 8 sectors of 512 bytes in each of 2048
        // clusters make 8,388,608 bytes.
        cpu.set_cx( 512 );
        cpu.set_dx( 2048 );
        tracer.Trace( "  reporting 8mb on drive %d (%c)\n", drive, 'A' + drive );
    }
    else
    {
        cpu.set_al( 0xff );
        tracer.Trace( "  reporting drive %d (%c) is invalid\n", drive, 'A' + drive );
    }
}

void DosSetInterruptVector()
{
    uint8_t n = cpu.al();
    tracer.Trace( "  setting interrupt vector %02x to %04x:%04x\n", n, cpu.get_ds(), cpu.get_dx() );
    // Tested before either word is written, so the table still holds the emulator's own vector
    // when the run ends.
    if ( HostTrapVector == n )
        i8086_hard_exit( "the DOS program tried to set interrupt vector 69h, which the emulator's services need; "
                         "it cannot run under vomek\n" );
    i8086::setmword( 0, (uint16_t) ( n * 4 ), cpu.get_dx() );
    i8086::setmword( 0, (uint16_t) ( n * 4 + 2 ), cpu.get_ds() );
}

void DosGetInterruptVector()
{
    uint8_t n = cpu.al();
    cpu.set_bx( VectorOffset( n ) );
    cpu.set_es( VectorSegment( n ) );
    tracer.Trace( "  getting interrupt vector %02x which is %04x:%04x\n", n, cpu.get_es(), cpu.get_bx() );
}

void DosCreatePspCopy()
{
    // memmove, because the target segment comes from the program and may lie close enough to the
    // current PSP for the two blocks to overlap.
    memmove( i8086::flat_address( cpu.get_dx(), 0 ), i8086::flat_address( g_currentPSP, 0 ), PspOffset::Size );
    InheritHandles( g_currentPSP, cpu.get_dx() ); // the copy's handles are its own
}

void DosGetDate()
{
    // All fields come from one reading of the clock, so a call around midnight cannot mix the day
    // of one date with the month of another.
    HostLocalTime now = GetHostLocalTime();
    cpu.set_cx( (uint16_t) now.year );
    cpu.set_dh( (uint8_t) now.month );
    cpu.set_dl( (uint8_t) now.day );
    cpu.set_al( DayOfWeek( now.year, now.month, now.day ) );
    tracer.Trace( "  returning year %u, month %u, day %u, day of week %u\n", now.year, now.month, now.day, cpu.al() );
}

void DosGetTime()
{
    HostLocalTime now = GetHostLocalTime();
    cpu.set_ch( (uint8_t) now.hour );
    cpu.set_cl( (uint8_t) now.minute );
    cpu.set_dh( (uint8_t) now.second );
    // DOS counts hundredths of a second: 987 milliseconds become 98, the remainder being dropped.
    cpu.set_dl( (uint8_t) ( now.millisecond / 10 ) );
    tracer.Trace( "  system time is %02d:%02d:%02d.%02d\n", now.hour, now.minute, now.second, now.millisecond / 10 );
}

void DosGetVersion()
{
    // 3.30 is AL = 3, AH = 30: programs that need 3.30 compare AX with 1E03h.
    cpu.set_ax( g_dosVersion );
    tracer.Trace( "  returning DOS version %d.%d\n", cpu.al(), cpu.ah() );
}

// Reports break checking as off whatever AL asks for; a request to turn it on is not stored.
void DosBreakStatus() { cpu.set_dl( 0 ); }

void DosCriticalFlagAddress()
{
    // The flag lies at offset 1 of the same segment that DosListOfLists returns.
    cpu.set_es( SegmentListOfLists );
    cpu.set_bx( 1 );
}

// Each drive shows the free space of the host file system that holds its folder, in clusters
// of 8 sectors of 512 bytes, as many as 16 bits can count.
void DosGetDiskSpace()
{
    constexpr uint16_t SectorsPerCluster = 8;
    constexpr uint16_t BytesPerSector = 512;
    constexpr uint64_t ClusterBytes = SectorsPerCluster * BytesPerSector;
    uint8_t drive = DriveOfNumber( cpu.dl() );
    if ( !DrivePresent( drive ) )
    {
        cpu.set_ax( 0xffff );
        tracer.Trace( "  drive %u is invalid\n", cpu.dl() );
        return;
    }
    uint64_t freeBytes = 0x6fffull * ClusterBytes; // what a host that cannot tell shows
    uint64_t totalBytes = 0x7fffull * ClusterBytes;
    g_dosFileSystem.DriveSpace( drive, freeBytes, totalBytes );
    // A cluster is 4096 bytes, so the cap of 65535 clusters shows at most 268,431,360 bytes. A
    // larger host disk appears to have that size.
    uint64_t total = std::min<uint64_t>( totalBytes / ClusterBytes, 0xffff );
    cpu.set_ax( SectorsPerCluster );
    // Capped by the total rather than by FFFFh, so the program never sees more free clusters than
    // the drive has.
    cpu.set_bx( (uint16_t) std::min<uint64_t>( freeBytes / ClusterBytes, total ) );
    cpu.set_cx( BytesPerSector );
    cpu.set_dx( (uint16_t) total );
    tracer.Trace( "  drive %c: %u of %u clusters free\n", 'A' + drive, cpu.get_bx(), cpu.get_dx() );
}

void DosSwitchCharacter()
{
    tracer.Trace( "  get/set switchchar. al is %02x\n", cpu.al() );
    // Only the query, AL = 0, gets an answer. Setting another character changes nothing, and later
    // queries still return '/'.
    if ( 0 == cpu.al() )
        cpu.set_dl( '/' );
}

void DosCountryInformation()
{
    // AL = 0 asks for the current country, the only one that is answered.
    if ( 0 != cpu.al() )
    {
        SetDosError( DosError::InvalidAccessCode );
        return;
    }
    SetDosSuccess();
    // Country code 1 is the United States, which matches the dollar sign and the comma for
    // thousands below.
    cpu.set_bx( 1 );
    // Written byte by byte within DS, so a buffer at the very end of memory stays inside it.
    constexpr uint16_t CountryInfoBytes = 32;
    static const struct
    {
        uint16_t offset;
        char ch;
    } separators[] = {
        { 2, '$' }, { 7, ',' }, { 9, '.' }, { 11, '/' }, { 13, ':' }, { 22, ':' },
    };
    // Clearing has to come before the separators are stored, or it would wipe them. The zeros left
    // in between also end the strings: '$' at offset 2 is followed by a zero at 3. The cast wraps
    // within the segment, so with DX = FFF0h the byte for i = 16 goes to offset 0.
    for ( uint16_t i = 0; i < CountryInfoBytes; i++ )
        i8086::setmbyte( cpu.get_ds(), (uint16_t) ( cpu.get_dx() + i ), 0 );
    for ( const auto & s : separators )
        i8086::setmbyte( cpu.get_ds(), (uint16_t) ( cpu.get_dx() + s.offset ), (uint8_t) s.ch );
}

void DosIoctl()
{
    // Success is set first, so a case below only has to act when it fails, as the invalid handle
    // does by setting carry.
    SetDosSuccess();
    uint16_t handle = cpu.get_bx();
    tracer.Trace( "  ioctl subfunction %u, get device information for handle %04x\n", cpu.al(), handle );
    switch ( cpu.al() )
    {
        case 0:
        {
            FileEntry * entry = EntryOfHandle( handle );
            if ( entry && entry->fp )
                cpu.set_dx( 0 == HostTell( entry->fp.get() ) ? 0x40 : 0 );
            else if ( entry )
            {
                // Bit 0 standard input, bit 1 standard output: CON is both.
                StandardDevice device = entry->device;
                // Input gives 1, output 2 and the console 3. With the device bit added below, the
                // console reports 83h.
                uint16_t info = ( StandardDevice::Input == device || StandardDevice::Console == device ? 1 : 0 ) |
                    ( StandardDevice::Output == device || StandardDevice::Console == device ? 2 : 0 );
                // CON opened by name is a device even in tty mode, where the standard handles
                // pass for files: COPY CON reads it line by line until the Ctrl-Z.
                if ( g_use80xRowsMode || StandardDevice::Console == device )
                    info |= 0x80;
                cpu.set_dx( info );
                tracer.Trace( "  handle %u result %u\n", handle, info );
            }
            else
            {
                cpu.set_carry( true );
                tracer.Trace( "    ERROR: ioctl on handle %04x failed because it's not a valid handle\n", handle );
            }
            break;
        }
        case 1: break;
        case 8:
            // AX = 1 means fixed media, and it is the answer for whatever drive BL names.
            cpu.set_ax( 1 );
            tracer.Trace( "  check if drive (1=a...) %d is removable (it's not)\n", cpu.bl() );
            break;
        case 9: cpu.set_dx( 1 ); break;
        default: tracer.Trace( "unhandled IOCTL subfunction %#x\n", cpu.al() ); break;
    }
}

void DosSetCurrentPsp()
{
    uint16_t psp = cpu.get_bx();
    // A segment that does not begin with the PSP's first instruction is ignored. The caller is not
    // told, and the current PSP stays in force.
    if ( PspInt20Instruction != i8086::mword( psp, PspOffset::Int20Code ) )
    {
        tracer.Trace( "  error: psp looked invalid; not setting\n" );
        return;
    }
    tracer.Trace( "  old psp %#x, new psp %#x\n", g_currentPSP, psp );
    g_currentPSP = psp;
}

void DosGetCurrentPsp()
{
    cpu.set_bx( g_currentPSP );
    tracer.Trace( "  current psp %#x\n", g_currentPSP );
}

void DosListOfLists()
{
    cpu.set_es( SegmentListOfLists );
    cpu.set_bx( OffsetListOfLists );
}

void DosExtendedError()
{
    // The answer is fixed and does not depend on which call failed last. BX = 0105h puts 1 in BH
    // and 5 in BL.
    cpu.set_ax( 2 );
    cpu.set_bx( 0x0105 );
    cpu.set_ch( 1 );
}

void DosRedirectionEntry() { SetDosError( DosError::NetworkRequestNotSupported ); }
// Sets carry alone; AX keeps what the program passed in, so it holds no error code.
void DosFailWithCarry() { cpu.set_carry( true ); }
void DosNothing() {}
