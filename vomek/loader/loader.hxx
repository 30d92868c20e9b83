#pragma once
// Turns a host file into a runnable DOS process inside `memory`: environment block, memory
// block, PSP, the .COM or MZ .EXE image with its relocations, and the start registers.
// Every failure is traced and answered with 0 (LoadOverlay: non-zero); memory taken for a
// failed load is freed again.

#include <cstdint>

extern bool g_IsIntelC45App; // no timer interrupts for these programs

// Why the last LoadBinary that failed did.
enum class LoadFailure : uint8_t
{
    Unloadable,         // no such file, not a program, unreadable
    InsufficientMemory, // the program does not fit in DOS memory
};
extern LoadFailure g_lastLoadFailure;

// The environment block's segment, or 0. segStartingEnv (if not 0) is a parent environment to
// copy; pcmdLineEnv is the -e text (NAME=value pairs separated by commas) or null.
uint16_t AllocateEnvironment( uint16_t segStartingEnv, const char * pathToExecute, const char * pcmdLineEnv );

// Loads a .COM, MZ .EXE or (bootSectorLoad) boot sector image; returns the PSP segment or 0.
// With setupRegs the CPU is made ready to run it; otherwise the start registers go through the
// four pointers. The disk transfer address is the caller's to set (DOS's, above the loader).
uint16_t LoadBinary( const char * acApp, const char * acAppArgs, uint8_t lenAppArgs, uint16_t segEnvironment, bool setupRegs,
                     uint16_t * reg_ss, uint16_t * reg_sp, uint16_t * reg_cs, uint16_t * reg_ip, bool bootSectorLoad );

// A 512-byte boot sector at 07C0:0000; returns the segment of its 64 KB block, or 0.
uint16_t LoadAsBootSector( const char * acApp, const char * acAppArgs, uint8_t lenAppArgs, uint16_t segEnvironment );

// Int 21h 4B03h: the image at CodeSegment:0000, relocated by segRelocationFactor. No memory,
// PSP or register is touched. 0 on success.
uint16_t LoadOverlay( const char * app, uint16_t CodeSegment, uint16_t segRelocationFactor );

// Lays down the PSP at segment, whose block the arena must already hold.
void InitializePSP( uint16_t segment, const char * acAppArgs, uint8_t lenAppArgs, uint16_t segEnvironment );

// Rewrites a host path below the root folder (g_acRoot) or a drive's own folder
// (g_driveFolders) in place as the DOS path C:\... or X:\... (upper case, backslashes; the
// longest folder that holds it gives the drive); a path outside them all is left alone.
// fullPath holds at least HostPathLimit bytes.
void SquashDOSFullPathToRoot( char * fullPath );

// Finds a program for exec: as named, with .COM or .EXE appended, or along the PATH of the
// current environment, whose entries are DOS paths that dosToHostPath turns into host paths.
// On success pc (HostPathLimit bytes) holds the host path found.
using DosPathTranslator = const char * (*) ( const char * dosPath );
bool FindCommandInPath( char * pc, DosPathTranslator dosToHostPath );

// Programs built with Intel C 4.5 end in a telltale string and can't take timer interrupts.
bool CheckForIntelC45App( const char * file );
