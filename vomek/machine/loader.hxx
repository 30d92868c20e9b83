#pragma once

#include <cstdint>

extern bool g_IsIntelC45App;   // no timer interrupts for these programs

// The environment block's segment, or 0.
uint16_t AllocateEnvironment( uint16_t segStartingEnv, const char * pathToExecute, const char * pcmdLineEnv );

// Loads a .COM, MZ .EXE or (bootSectorLoad) boot sector image; returns the PSP segment or 0.
// With setupRegs the CPU is made ready to run it; otherwise the start registers go through the
// four pointers.
uint16_t LoadBinary( const char * acApp, const char * acAppArgs, uint8_t lenAppArgs, uint16_t segEnvironment,
                     bool setupRegs, uint16_t * reg_ss, uint16_t * reg_sp, uint16_t * reg_cs, uint16_t * reg_ip,
                     bool bootSectorLoad );
