/*
 * Routes an int 21h call to its handler by using AH as the index into a 256-slot table, and gives
 * handlers a common way to report an outcome through carry and AX. The table is expanded at
 * compile time from a sparse list, and handlers take no arguments because they work on the global
 * cpu and memory. Before dispatch the DOS file system is set up if this is the first call or its
 * root no longer matches g_acRoot, so a handler can resolve paths without checking.
 */
#include "dos/int21.hxx"

#include "arena/memory_arena.hxx"
#include "cpu/i8086.hxx"
#include "dos/dos_errors.hxx"
#include "dos/int21_services.hxx"
#include "dos/paths.hxx"
#include "host/moxtrace.hxx"
#include "state/process_state.hxx"

#include <array>

namespace
{
using Int21Handler = void ( * )();

struct Int21Function
{
    uint8_t ah;
    Int21Handler handler;
};

// Functions not listed here are traced and leave every register
// and flag as the program had them.
constexpr Int21Function int21_functions[] = {
    { 0x00, DosExitWithZero },
    { 0x01, DosReadKeyWithEcho },
    { 0x02, DosOutputCharacter },
    { 0x06, DosDirectConsoleIO },
    { 0x07, DosReadKeyWithoutEcho },
    { 0x08, DosReadKeyWithoutEcho },
    { 0x09, DosPrintString },
    { 0x0a, DosBufferedInput },
    { 0x0b, DosInputStatus },
    { 0x0c, DosFlushInputAndExecute },
    { 0x0d, DosFlushAllFiles },
    { 0x0e, DosSelectDisk },
    { 0x0f, DosOpenFileFCB },
    { 0x10, DosCloseFileFCB },
    { 0x11, DosSearchFirstFCB },
    { 0x12, DosSearchNextFCB },
    { 0x13, DosDeleteFileFCB },
    { 0x14, DosSequentialReadFCB },
    { 0x15, DosSequentialWriteFCB },
    { 0x16, DosCreateFileFCB },
    { 0x17, DosRenameFileFCB },
    { 0x19, DosGetDefaultDrive },
    { 0x1a, DosSetDiskTransferAddress },
    { 0x1c, DosGetDriveAllocation },
    { 0x21, DosRandomReadFCB },
    { 0x22, DosRandomWriteFCB },
    { 0x24, DosSetRandomRecordFCB },
    { 0x25, DosSetInterruptVector },
    { 0x26, DosCreatePspCopy },
    { 0x27, DosRandomBlockReadFCB },
    { 0x28, DosRandomBlockWriteFCB },
    { 0x29, DosParseFilename },
    { 0x2a, DosGetDate },
    { 0x2c, DosGetTime },
    { 0x2f, DosGetDiskTransferAddress },
    { 0x30, DosGetVersion },
    { 0x31, DosTerminateAndStayResident },
    { 0x33, DosBreakStatus },
    { 0x34, DosCriticalFlagAddress },
    { 0x35, DosGetInterruptVector },
    { 0x36, DosGetDiskSpace },
    { 0x37, DosSwitchCharacter },
    { 0x38, DosCountryInformation },
    { 0x39, DosMakeDirectory },
    { 0x3a, DosRemoveDirectory },
    { 0x3b, DosChangeDirectory },
    { 0x3c, DosCreateFile },
    { 0x3d, DosOpenFile },
    { 0x3e, DosCloseFile },
    { 0x3f, DosReadFile },
    { 0x40, DosWriteFile },
    { 0x41, DosDeleteFile },
    { 0x42, DosSeekFile },
    { 0x43, DosFileAttributes },
    { 0x44, DosIoctl },
    { 0x45, DosDuplicateHandle },
    { 0x46, DosForceDuplicateHandle },
    { 0x47, DosGetCurrentDirectory },
    { 0x48, DosAllocateMemory },
    { 0x49, DosFreeMemory },
    { 0x4a, DosResizeMemory },
    { 0x4b, DosExecute },
    { 0x4c, DosExit },
    { 0x4d, DosGetExitCode },
    { 0x4e, DosFindFirst },
    { 0x4f, DosFindNext },
    { 0x50, DosSetCurrentPsp },
    { 0x51, DosGetCurrentPsp },
    { 0x52, DosListOfLists },
    { 0x55, DosCreateChildPsp },
    { 0x56, DosRenameFile },
    { 0x57, DosFileDateTime },
    { 0x58, DosAllocationStrategy },
    { 0x59, DosExtendedError },
    { 0x5a, DosCreateTemporaryFile },
    { 0x5b, DosCreateNewFile },
    { 0x5f, DosRedirectionEntry },
    { 0x62, DosGetCurrentPsp },
    { 0x63, DosFailWithCarry },
    { 0x65, DosFailWithCarry },
    { 0x67, DosSetHandleCount },
    { 0x68, DosFlushAllFiles },
    { 0xdd, DosNothing },
};

// Slots start out null and only listed AH values are filled: 0x07 and 0x08 both get
// DosReadKeyWithoutEcho, while 0x18 stays null. If an AH value were listed twice, the later entry
// would win without a diagnostic.
constexpr std::array<Int21Handler, 256> BuildTable()
{
    std::array<Int21Handler, 256> table {};
    for ( const Int21Function & f : int21_functions )
        table[ f.ah ] = f.handler;
    return table;
}

constexpr std::array<Int21Handler, 256> s_int21Table = BuildTable();
} // namespace

// Overwrites the whole of AX, so a handler must not keep a result there when it fails.
void SetDosError( DosError error )
{
    cpu.set_ax( (uint16_t) error );
    cpu.set_carry( true );
}

// Leaves AX alone, so a handler may store its result there before calling this, as ExecuteOverlay
// does.
void SetDosSuccess() { cpu.set_carry( false ); }

void handle_int_21( uint8_t ah )
{
    static bool s_fileSystemReady = false;
    // The root comparison repeats the setup when g_acRoot changes after the first call; the flag
    // alone would leave paths resolving below the old root.
    if ( !s_fileSystemReady || g_dosFileSystem.Root() != g_acRoot )
    {
        InitializeDosFileSystem();
        s_fileSystemReady = true;
    }
    // An 8-bit AH cannot index past the 256 slots, so a null check is the only test needed.
    if ( Int21Handler handler = s_int21Table[ ah ] )
        handler();
    else
        tracer.Trace( "unhandled int21 command %u == %02x\n", ah, ah );
}
