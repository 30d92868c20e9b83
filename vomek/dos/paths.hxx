#pragma once
// DOS paths, drives and names as the DOS services see them. A drive letter means its own host
// folder or the root folder; each drive's current directory lives below its folder
// (host/dos_filesystem.hxx).

#include "dos/dos_errors.hxx"
#include "dos/int21.hxx"
#include "host/dos_filesystem.hxx"

#include <cstdint>
#include <string>

// DOSToHostPath (int21.hxx), with everything the translation found out (device, missing folders).
DosResolvedPath TranslateDOSPath( const char * p );

// The error of a call that found nothing at `path`: `missing`, or 3 (path not found) for a
// name DOS could not hold, as DOS answers those.
DosError MissingNameError( const DosResolvedPath & path, DosError missing );

uint8_t * GetDiskTransferAddress();
uint8_t get_current_drive();   // 0 = A:
uint8_t HighestDrivePresent(); // 0 = A:; C: or the highest drive with a folder of its own
// The drive (0 = A:) that a DOS drive number names: 0 the current drive, 1 A:, 2 B:, ...
uint8_t DriveOfNumber( uint8_t number );
const char * GetCurrentAppPath(); // path of the running program, from its environment

// What the filename parser (29h) takes into a name: DOS's name characters and "*".
bool isFilenameChar( char c );
void star_to_question( char * s, int len );
// NAME.EXT from the 8-byte name and 3-byte extension at `fcbName`; false when empty or
// beginning with ".".
bool GetDOSFilenameFromFCB( const uint8_t * fcbName, std::string & name );

// A NUL-terminated string of at most `limit` bytes at segment:offset, never reading beyond
// the emulated memory.
std::string ReadDosString( uint16_t segment, uint16_t offset, size_t limit = 260 );

// Points the DOS file system at g_acRoot and the drive folders, with C:'s current directory
// taken from the host.
void InitializeDosFileSystem();
