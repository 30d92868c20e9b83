// Stand-ins for the parts of the emulated PC that are not built yet: the DOS services. Each goes
// when its real definition arrives.

#include "cpu/i8086.hxx"
#include "frontend/globals.hxx"
#include "host/moxtrace.hxx"
#include "dos/int21.hxx"
#include "dos/process.hxx"

#include <cstdio>

// DOS services.
void handle_int_21( uint8_t ) {}
uint16_t g_diskTransferSegment = 0, g_diskTransferOffset = 0x80;
const char * DOSToHostPath( const char * dosPath ) { return dosPath; }
bool AnyOpenFileNameEndsWith( const char * ) { return false; }
char g_lastLoadedApp[ HostPathLimit ] = "";
void HandleAppExit() { g_haltExecution = true; cpu.end_emulation(); }
