// Int 21h process control: exec (4Bh modes 0, 1, 3), program end with the reclaiming of what a
// program leaked, terminate and stay resident, exit code, child PSP. The running programs form
// a stack whose resume state lives only in each child's PSP.

#include "dos/process.hxx"

#include "arena/memory_arena.hxx"
#include "cpu/i8086.hxx"
#include "cpu/memory_map.hxx"
#include "dos/dos_errors.hxx"
#include "dos/file_tables.hxx"
#include "dos/int21.hxx"
#include "dos/int21_services.hxx"
#include "dos/paths.hxx"
#include "dos/psp_fields.hxx"
#include "host/moxtrace.hxx"
#include "loader/loader.hxx"
#include "state/process_state.hxx"

#include <cstdio>
#include <cstring>

namespace
{
// The exec parameter block at ES:BX (modes 0 and 1).
namespace ExecBlock
{
constexpr uint16_t SegEnvironment = 0;
constexpr uint16_t OffsetCommandTail = 2;
constexpr uint16_t SegCommandTail = 4;
constexpr uint16_t OffsetFirstFCB = 6;
constexpr uint16_t SegFirstFCB = 8;
constexpr uint16_t OffsetSecondFCB = 10;
constexpr uint16_t SegSecondFCB = 12;
// The last four words are output: mode 1 writes the child's starting stack and entry point here
// for the caller.
constexpr uint16_t Func1SP = 14;
constexpr uint16_t Func1SS = 16;
constexpr uint16_t Func1IP = 18;
constexpr uint16_t Func1CS = 20;
} // namespace ExecBlock

// The two FCB areas of a PSP lie 16 bytes apart, at 5Ch and 6Ch, so a longer copy of the first
// would run into the second.
constexpr uint16_t FcbImageBytes = 16;
// The command tail area of a PSP is 128 bytes, of which one holds the count.
constexpr size_t CommandTailLimit = 127;
constexpr uint8_t HostTrapOpcode = 0xcd;

uint16_t PspWord( uint16_t psp, uint16_t offset ) { return i8086::mword( psp, offset ); }
void SetPspWord( uint16_t psp, uint16_t offset, uint16_t value ) { i8086::setmword( psp, offset, value ); }

// Reads the whole image before writing any of it, so a source that overlaps the target is still
// copied correctly. Offsets wrap within the segment.
void CopyFcbImage( uint16_t psp, uint16_t pspOffset, uint16_t segment, uint16_t offset )
{
    uint8_t image[ FcbImageBytes ];
    for ( uint16_t i = 0; i < FcbImageBytes; i++ )
        image[ i ] = i8086::mbyte( segment, (uint16_t) ( offset + i ) );
    for ( uint16_t i = 0; i < FcbImageBytes; i++ )
        i8086::setmbyte( psp, (uint16_t) ( pspOffset + i ), image[ i ] );
}

// The terminate address is the parent's int 21h trap. Execution goes on at the stub's RETF 2
// right after it, so that the trap is not run a second time when the child ended through
// another interrupt (int 20h, a RET to its PSP, Ctrl-C).
void ResumeAtTerminateAddress( uint16_t psp )
{
    uint16_t ip = PspWord( psp, PspOffset::Int22TerminateAddress );
    uint16_t cs = PspWord( psp, PspOffset::Int22TerminateAddress + 2 );
    // Only an address that really holds the host trap is moved forward; any other terminate
    // address is used as it stands. The step of 3 covers the INT opcode, its number and one
    // further byte, so a trap at 0100 resumes at 0103.
    if ( InterruptRoutineSegment == cs && HostTrapOpcode == i8086::mbyte( cs, ip ) &&
         i8086_interrupt_syscall == i8086::mbyte( cs, (uint16_t) ( ip + 1 ) ) )
        ip = (uint16_t) ( ip + 3 );
    cpu.set_cs( cs );
    cpu.set_ip( ip );
}

// Copies the three vectors saved in the ending program's PSP back to the interrupt table, undoing
// changes the program made to them. It must run while that PSP is still intact.
void RestoreVectorsFromPsp( uint16_t psp )
{
    static const struct
    {
        uint8_t vector;
        uint16_t offset;
    } saved[] = {
        { 0x22, PspOffset::Int22TerminateAddress },
        { 0x23, PspOffset::Int23ControlBreak },
        { 0x24, PspOffset::Int24CriticalError },
    };
    for ( const auto & s : saved )
    {
        // Each vector takes four bytes at segment 0, offset first and segment second: 0x22 has its
        // offset at 0088 and its segment at 008A.
        SetPspWord( 0, (uint16_t) ( s.vector * 4 ), PspWord( psp, s.offset ) );
        SetPspWord( 0, (uint16_t) ( s.vector * 4 + 2 ), PspWord( psp, (uint16_t) ( s.offset + 2 ) ) );
    }
}

// This only requests the stop and returns, so callers still finish their own cleanup afterwards.
void EndEmulation()
{
    tracer.Trace( "  ending emulation by telling the cpu emulator to stop once it starts running again\n" );
    cpu.end_emulation();
    g_haltExecution = true;
}

void CloseLeakedFiles( uint16_t psp )
{
    CloseAllHandles( psp );
    trace_all_open_files_fcb();
    // The search starts afresh after each removal, so no index is carried across a change to the
    // table. The name is copied because the call removes the entry it came from.
    for ( int i = FindFileEntryIndexByProcessFCB( psp ); i >= 0; i = FindFileEntryIndexByProcessFCB( psp ) )
    {
        std::string name = g_fileEntriesFCB[ i ].path;
        tracer.Trace( "  closing fcb file an app leaked: '%s'\n", name.c_str() );
        RemoveFileEntryFCB( name );
    }
}

// Frees the block of the PSP itself, then whatever else the process still owns. Anything needed
// from the PSP, such as the parent's registers, must be read before this.
void FreeLeakedMemory( uint16_t psp )
{
    FreeMemory( psp );
    for ( int i = FindAllocationEntryByProcess( psp ); i >= 0; i = FindAllocationEntryByProcess( psp ) )
    {
        tracer.Trace( "  freeing RAM an app leaked, segment %04x (MCB+1) para len %04x\n", g_allocEntries[ i ].segment,
                      g_allocEntries[ i ].para_length );
        // A failed free would leave the same entry to be found again, and the loop would never
        // end.
        if ( !FreeMemory( g_allocEntries[ i ].segment ) )
            break;
    }
}

// Mode 3 creates no PSP and no process: the current program stays in control. Its parameter block
// is just two words, the load segment and the relocation factor, not the layout in ExecBlock.
void ExecuteOverlay( const char * path )
{
    uint16_t es = cpu.get_es(), bx = cpu.get_bx();
    uint16_t segLoadAddress = i8086::mword( es, bx );
    uint16_t segmentRelocationFactor = i8086::mword( es, (uint16_t) ( bx + 2 ) );
    tracer.Trace( "  AppExecuteMode3:\n" );
    tracer.Trace( "    segLoadAddress: %#x\n", segLoadAddress );
    tracer.Trace( "    segmentRelocationFactor: %#x\n", segmentRelocationFactor );
    cpu.set_ax( LoadOverlay( path, segLoadAddress, segmentRelocationFactor ) );
    SetDosSuccess();
    tracer.Trace( "  result of LoadOverlay: %#x\n", cpu.get_ax() );
}

// A snapshot of the registers at the int 21h call, so that what is stored for the parent's return
// does not depend on what loading does to the cpu.
struct CallerRegisters
{
    uint16_t ax, bx, cx, dx, si, di, bp, sp, ds, es, ss, cs, ip;
};

CallerRegisters SaveCaller()
{
    // The values are matched to the fields by position and all have the same type, so a changed
    // order would still compile but restore the wrong registers.
    return { cpu.get_ax(), cpu.get_bx(), cpu.get_cx(), cpu.get_dx(), cpu.get_si(), cpu.get_di(), cpu.get_bp(),
             cpu.get_sp(), cpu.get_ds(), cpu.get_es(), cpu.get_ss(), cpu.get_cs(), cpu.get_ip() };
}

// Loads a child for mode 0 or 1 and records in its PSP everything needed to get back to the
// caller. g_currentPSP changes only at the end, so on failure the caller is still the current
// program and gets an error in AX with carry set.
void ExecuteProgram( uint8_t mode, const char * path, const CallerRegisters & caller )
{
    uint16_t es = caller.es, bx = caller.bx;
    auto field = [ & ]( uint16_t offset ) { return i8086::mword( es, (uint16_t) ( bx + offset ) ); };
    uint16_t segEnvironment = field( ExecBlock::SegEnvironment );
    uint16_t tailOffset = field( ExecBlock::OffsetCommandTail ), tailSegment = field( ExecBlock::SegCommandTail );
    tracer.Trace( "  app execute block:\n" );
    tracer.Trace( "    segEnvironment:    %04x\n", segEnvironment );
    tracer.Trace( "    offsetCommandTail: %04x\n", tailOffset );
    tracer.Trace( "    segCommandTail:    %04x\n", tailSegment );

    // A count of 128 or more cannot be a DOS command tail: the text is cut at 127 bytes.
    char tail[ CommandTailLimit + 1 ] = {};
    uint8_t tailLength = (uint8_t) std::min<size_t>( i8086::mbyte( tailSegment, tailOffset ), CommandTailLimit );
    // The byte at the tail's address is the count, so the text starts one byte later. The buffer
    // is one byte larger than the limit and zero-filled, which keeps it NUL-terminated.
    for ( uint8_t i = 0; i < tailLength; i++ )
        tail[ i ] = (char) i8086::mbyte( tailSegment, (uint16_t) ( tailOffset + 1 + i ) );
    tracer.Trace( "  command tail: len %u, '%.*s'\n", tailLength, (int) tailLength, tail );
    trace_all_open_files();

    // An environment segment of 0 means the child gets a copy of its parent's environment.
    uint16_t sourceEnvironment = segEnvironment ? segEnvironment : PspWord( g_currentPSP, PspOffset::SegEnvironment );
    // The environment is allocated before the program is loaded, so a failed load has to give it
    // back.
    uint16_t environment = AllocateEnvironment( sourceEnvironment, path, nullptr );
    if ( 0 == environment )
    {
        SetDosError( DosError::InvalidFunction );
        return;
    }
    uint16_t childSS = 0, childSP = 0, childCS = 0, childIP = 0;
    uint16_t psp = LoadBinary( path, tail, tailLength, environment, 0 == mode, &childSS, &childSP, &childCS, &childIP, false );
    if ( 0 == psp )
    {
        FreeMemory( environment );
        SetDosError( LoadFailure::InsufficientMemory == g_lastLoadFailure ? DosError::InsufficientMemory
                                                                          : DosError::InvalidFunction );
        return;
    }
    // In mode 1 the caller keeps running, so its own transfer address stays in force.
    if ( 0 == mode )
        SetDefaultDiskTransferAddress( psp );
    if ( 1 == mode )
    {
        // Pushes one word on the child's stack, and the caller receives the stack pointer after
        // the push: 0100 becomes 00FE, and 0000 wraps to FFFE.
        childSP = (uint16_t) ( childSP - 2 );
        i8086::setmword( childSS, childSP, 0xffff );
        i8086::setmword( es, (uint16_t) ( bx + ExecBlock::Func1SP ), childSP );
        i8086::setmword( es, (uint16_t) ( bx + ExecBlock::Func1SS ), childSS );
        i8086::setmword( es, (uint16_t) ( bx + ExecBlock::Func1IP ), childIP );
        i8086::setmword( es, (uint16_t) ( bx + ExecBlock::Func1CS ), childCS );
    }
    snprintf( g_lastLoadedApp, sizeof g_lastLoadedApp, "%s", path );

    SetPspWord( psp, PspOffset::SegParent, g_currentPSP );
    // CS and IP are missing here because they go into the terminate address below. HandleAppExit
    // reads these same fields back when the child ends.
    const uint16_t saved[][ 2 ] = {
        { PspOffset::ParentAX, caller.ax }, { PspOffset::ParentBX, caller.bx }, { PspOffset::ParentCX, caller.cx },
        { PspOffset::ParentDX, caller.dx }, { PspOffset::ParentDI, caller.di }, { PspOffset::ParentSI, caller.si },
        { PspOffset::ParentES, caller.es }, { PspOffset::ParentDS, caller.ds }, { PspOffset::ParentBP, caller.bp },
        { PspOffset::ParentSS, caller.ss }, { PspOffset::ParentSP, caller.sp },
    };
    for ( const auto & s : saved )
        SetPspWord( psp, s[ 0 ], s[ 1 ] );
    // g_currentPSP must still be the parent at this point, as it was for the parent link above.
    InheritHandles( g_currentPSP, psp );
    CopyFcbImage( psp, PspOffset::FirstFCB, field( ExecBlock::SegFirstFCB ), field( ExecBlock::OffsetFirstFCB ) );
    CopyFcbImage( psp, PspOffset::SecondFCB, field( ExecBlock::SegSecondFCB ), field( ExecBlock::OffsetSecondFCB ) );
    // This is the address of the caller's int 21h trap; ResumeAtTerminateAddress steps over it on
    // the way back.
    SetPspWord( psp, PspOffset::Int22TerminateAddress, caller.ip );
    SetPspWord( psp, PspOffset::Int22TerminateAddress + 2, caller.cs );
    tracer.Trace( "  set terminate address to %04x:%04x\n", caller.cs, caller.ip );
    // From here on, DOS calls that use the current PSP act for the child.
    g_currentPSP = psp;
    tracer.Trace( "  new child psp %p:\n", (void *) i8086::flat_address( psp, 0 ) );
    cpu.set_carry( false );
}
// The program as named (relative to the current directory), with .COM or .EXE added; a bare
// name is then looked for along the PATH of the environment.
bool FindProgram( const std::string & dosPath, const char * hostPath, char ( &path )[ HostPathLimit ] )
{
    // Four characters of extension and the terminating NUL.
    constexpr size_t ExtensionRoom = 5;
    if ( 0 == *hostPath || strlen( hostPath ) + ExtensionRoom >= sizeof path )
        return false;
    // Copied before the search because hostPath points into DOSToHostPath's shared buffer, which
    // the search may overwrite through the function passed to it.
    strcpy( path, hostPath );
    if ( FindCommandInPath( path, DOSToHostPath ) )
        return true;
    // A name with a drive or directory, such as C:\TOOLS\X, ends here as not found. A plain X is
    // tried again, this time as the DOS name instead of its host translation.
    if ( std::string::npos != dosPath.find_first_of( ":\\/" ) || dosPath.size() + ExtensionRoom >= sizeof path )
        return false;
    strcpy( path, dosPath.c_str() );
    return FindCommandInPath( path, DOSToHostPath );
}
} // namespace

// Checks the mode, finds the program and passes it on: mode 3 to ExecuteOverlay, modes 0 and 1 to
// ExecuteProgram. An unsupported mode is refused before anything is flushed or loaded.
void DosExecute()
{
    uint8_t mode = cpu.al();
    if ( 0 != mode && 1 != mode && 3 != mode )
    {
        SetDosError( DosError::InvalidFunction );
        tracer.Trace( "  CreateProcess load or execute with al mode %02x is unhandled\n", mode );
        return;
    }
    CallerRegisters caller = SaveCaller();
    FlushAllFiles();
    std::string dosPath = ReadDosString( cpu.get_ds(), cpu.get_dx() );
    char path[ HostPathLimit ] = {};
    const char * hostPath = DOSToHostPath( dosPath.c_str() );
    tracer.Trace( "  CreateProcess mode %u path to execute: '%s'\n", mode, hostPath );
    if ( !FindProgram( dosPath, hostPath, path ) )
    {
        SetDosError( DosError::FileNotFound );
        tracer.Trace( "  result of CreateProcess: command not found error 2\n" );
        return;
    }
    if ( 3 == mode )
        ExecuteOverlay( path );
    else
        ExecuteProgram( mode, path, caller );
}

// Ends the current program with the exit code in AL: closes its files, frees its environment,
// returns control to the parent or stops the emulation, and last frees the program's memory. The
// order matters, because the parent's state is read from the child's PSP.
void HandleAppExit()
{
    // Kept in a local because g_currentPSP is switched to the parent before the child's PSP has
    // been fully used.
    uint16_t psp = g_currentPSP;
    tracer.Trace( "  HandleAppExit for app psp %#x, '%s'\n", psp, GetCurrentAppPath() );
    trace_all_allocations();
    FlushAllFiles();
    trace_all_open_files();
    CloseLeakedFiles( psp );

    // Has to be read before the parent's AX replaces the child's.
    g_appTerminationReturnCode = cpu.al();
    tracer.Trace( "  app exit code: %d\n", g_appTerminationReturnCode );
    uint16_t environment = PspWord( psp, PspOffset::SegEnvironment );
    tracer.Trace( "  app exiting, segment %04x, psp: %p, environment segment %04x\n", psp, (void *) i8086::flat_address( psp, 0 ),
                  environment );
    FreeMemory( environment );

    if ( psp == g_mainPSP )
        EndEmulation();
    else
    {
        RestoreVectorsFromPsp( psp );
        g_currentPSP = PspWord( psp, PspOffset::SegParent );
        SetDefaultDiskTransferAddress( g_currentPSP ); // not the freed one of the child
        // The parent gets back the registers it had when it called exec, including its stack; the
        // cleared carry below tells it that the call succeeded.
        cpu.set_ax( PspWord( psp, PspOffset::ParentAX ) );
        cpu.set_bx( PspWord( psp, PspOffset::ParentBX ) );
        cpu.set_cx( PspWord( psp, PspOffset::ParentCX ) );
        cpu.set_dx( PspWord( psp, PspOffset::ParentDX ) );
        cpu.set_si( PspWord( psp, PspOffset::ParentSI ) );
        cpu.set_di( PspWord( psp, PspOffset::ParentDI ) );
        cpu.set_bp( PspWord( psp, PspOffset::ParentBP ) );
        cpu.set_sp( PspWord( psp, PspOffset::ParentSP ) );
        cpu.set_es( PspWord( psp, PspOffset::ParentES ) );
        cpu.set_ds( PspWord( psp, PspOffset::ParentDS ) );
        cpu.set_ss( PspWord( psp, PspOffset::ParentSS ) );
        ResumeAtTerminateAddress( psp );
        tracer.Trace( "  returning from nested app to return address %04x:%04x\n", cpu.get_cs(), cpu.get_ip() );
    }
    // Comes after the last read of the child's PSP, since this releases the block that contains
    // it.
    FreeLeakedMemory( psp );
    cpu.set_carry( false );
}

void DosExitWithZero()
{
    // HandleAppExit takes the exit code from AL, and this function has none to give.
    cpu.set_al( 0 );
    HandleAppExit();
}

void DosExit() { HandleAppExit(); }

void DosGetExitCode()
{
    // The mask leaves AH zero, so exit code 5 is returned as 0005. Reading does not clear the
    // code, so a second call gives the same answer.
    cpu.set_ax( (uint16_t) ( g_appTerminationReturnCode & 0xff ) );
    tracer.Trace( "  exit code of subprogram: %d\n", g_appTerminationReturnCode );
}

// Ends the program but keeps its memory: its block is cut to the size in DX, and neither its files
// nor its environment are released. Without a block for the current PSP, carry is set and the
// program carries on.
void DosTerminateAndStayResident()
{
    uint16_t psp = g_currentPSP;
    int index = FindAllocationEntry( psp );
    if ( index < 0 )
    {
        trace_all_allocations();
        cpu.set_carry( true );
        tracer.Trace( "  ERROR: attempt to terminate and stay resident with a bogus PSP\n" );
        return;
    }
    // Drops the top bit of the request, so 9000 becomes 1000; the addition below therefore cannot
    // overflow 16 bits.
    uint16_t keep = cpu.get_dx() & 0x7fff;
    tracer.Trace( "  TSR and keep %#x paragraphs resident\n", keep );
    g_allocEntries[ index ].para_length = (uint16_t) ( keep + 1 );
    // The length was changed directly in the entry, not through ResizeMemory, so the tags are
    // brought up to date here.
    reset_mcb_tags();
    g_appTerminationReturnCode = cpu.al();
    if ( psp == g_mainPSP )
    {
        tracer.Trace( "  TSR attempted to TSR with no parent app to return to; exiting vomek\n" );
        EndEmulation();
        return;
    }
    tracer.Trace( "  tsr termination return code: %d\n", g_appTerminationReturnCode );
    tracer.Trace( "  tsr's environment block: %04x\n", PspWord( psp, PspOffset::SegEnvironment ) );
    cpu.set_carry( false );
    g_currentPSP = PspWord( psp, PspOffset::SegParent );
    SetDefaultDiskTransferAddress( g_currentPSP ); // not the freed one of the child
    ResumeAtTerminateAddress( psp );
    // Of the parent's saved registers only the stack is put back, together with CS:IP above; the
    // others keep the values the resident program left.
    cpu.set_ss( PspWord( psp, PspOffset::ParentSS ) );
    cpu.set_sp( PspWord( psp, PspOffset::ParentSP ) );
    // Covers only vectors 22h to 24h, so other interrupts the resident program has hooked keep
    // pointing to it.
    RestoreVectorsFromPsp( psp );
    tracer.Trace( "  returning from tsr to return address %04x:%04x\n", cpu.get_cs(), cpu.get_ip() );
}

// Builds a PSP at segment DX, with SI as its top of memory, and makes it current at once. No
// program is loaded, and the caller continues with its registers unchanged.
void DosCreateChildPsp()
{
    uint16_t psp = cpu.get_dx();
    uint8_t * p = i8086::flat_address( psp, 0 );
    // Clears all but the first word, which in a standard PSP holds the INT 20h instruction and is
    // stored next.
    memset( p + 2, 0, PspOffset::Size - 2 );
    SetPspWord( psp, PspOffset::Int20Code, PspInt20Instruction );
    SetPspWord( psp, PspOffset::SegParent, g_currentPSP );
    const uint16_t vectors[][ 2 ] = { { 0x22, PspOffset::Int22TerminateAddress },
                                      { 0x23, PspOffset::Int23ControlBreak },
                                      { 0x24, PspOffset::Int24CriticalError } };
    // Copies from the live interrupt table into the PSP, the reverse of RestoreVectorsFromPsp:
    // vector 24h is read from 0090 and 0092.
    for ( const auto & v : vectors )
    {
        SetPspWord( psp, v[ 1 ], i8086::mword( 0, (uint16_t) ( v[ 0 ] * 4 ) ) );
        SetPspWord( psp, (uint16_t) ( v[ 1 ] + 2 ), i8086::mword( 0, (uint16_t) ( v[ 0 ] * 4 + 2 ) ) );
    }
    SetPspWord( psp, PspOffset::TopOfMemory, cpu.get_si() );
    SetPspWord( psp, PspOffset::ComAvailable, 0xffff );
    InheritHandles( g_currentPSP, psp ); // as DOS does: DEBUG's program gets DEBUG's handles
    // Must come last, because the parent link and the inherited handles are both taken from the
    // old g_currentPSP.
    g_currentPSP = psp;
}
