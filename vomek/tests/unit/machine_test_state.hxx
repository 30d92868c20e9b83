#pragma once
// Puts the process-wide machine state back to a fresh start-up, so each test begins alike.

#include "arena/memory_arena.hxx"
#include "cpu/i8086.hxx"
#include "dos/process.hxx"
#include "machine/machine_layout.hxx"
#include "state/process_state.hxx"

#include <cstring>
#include <random>
#include <string>

inline void ResetMachine( bool layout = true )
{
    memset( memory, 0, sizeof memory );
    g_allocEntries.clear();
    g_currentPSP = 0;
    g_segHardware = 0xb800;
    g_fillDOSMemoryBlocks = false;
    g_PackedFileCorruptWorkaround = false;
    g_acApp[ 0 ] = 0;
    g_lastLoadedApp[ 0 ] = 0;
    strcpy( g_acRoot, "/" );
    if ( layout )
        InitializeMachineLayout();
}

inline uint16_t Word( uint32_t linear ) { return load16( memory + linear ); }

// A name for a test's scratch file or folder that no other test process uses at the same time.
inline std::string UniqueTempName( const std::string & stem ) { return stem + "_" + std::to_string( std::random_device()() ); }
