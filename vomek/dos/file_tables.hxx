#pragma once
// The open files of all DOS programs: the handle table, the FCB table, the five built-in
// handles that stand for the standard devices, and the job file table in the running PSP.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct FileEntry
{
    std::string path;          // host path (handle table) or the NAME.EXT of the FCB (FCB table)
    // Duplicated handles share the stream and so the file position, as DOS handles from one
    // open do; the stream closes when the last handle on it goes.
    std::shared_ptr<FILE> fp;
    // A duplicate of a built-in handle has no stream: it stands for that standard device.
    uint16_t device = 0xffff;
    uint16_t handle = 0;       // 0 in the FCB table
    uint8_t mode = 2;          // 0 read-only, 1 write-only, 2 read/write
    uint16_t seg_process = 0;  // PSP of the program that opened it
};

constexpr uint16_t DOS_HANDLE_INVALID = 0xffff;
constexpr uint16_t BuiltInHandleCount = 5;   // stdin, stdout, stderr, aux, printer

extern std::vector<FileEntry> g_fileEntries;      // sorted by handle
extern std::vector<FileEntry> g_fileEntriesFCB;   // keyed by path, ignoring case
extern uint16_t g_builtInHandles[ BuiltInHandleCount ];

void SortFileHandles();
uint16_t FindFirstFreeFileHandle();
void MarkBuiltInBusy( uint16_t h );
void MarkBuiltInFree( uint16_t h );
// Inserts a handle table entry (marking a reused built-in number busy) and sorts the table.
void AddFileEntry( FileEntry entry );
// A new handle table entry of the current program; returns its handle.
uint16_t AddHandle( const std::string & hostPath, std::shared_ptr<FILE> fp, uint8_t mode,
                    uint16_t handle = FindFirstFreeFileHandle(), uint16_t device = DOS_HANDLE_INVALID );
// The standard device that a handle without a stream stands for: a built-in handle's slot, or
// what a duplicate of one was made from; DOS_HANDLE_INVALID for a closed built-in handle.
// `index` is the handle's table entry or -1.
uint16_t DeviceOfHandle( int index, uint16_t handle );

// Whether handle 0 stands for the standard input device (the host's standard input).
bool StandardInputReadsHostInput();

FILE * FindFileEntry( uint16_t h );
int FindFileEntryIndex( uint16_t h );
const char * FindFileEntryPath( uint16_t h );
int FindFileEntryIndexByProcess( uint16_t psp );
int FindFileEntryFromPath( const std::string & name );
std::shared_ptr<FILE> RemoveFileEntry( uint16_t h );

FILE * FindFileEntryFromFileFCB( const std::string & name );
int FindFileEntryIndexByProcessFCB( uint16_t psp );
std::shared_ptr<FILE> RemoveFileEntryFCB( const std::string & name );

void UpdateHandleMap();
uint16_t MapFileHandleCobolHack( uint16_t h );

void trace_all_open_files();
void trace_all_open_files_fcb();

// Writes out what every open stream still buffers, so that another open of the same file, a
// child program and the directory functions see the data written so far (as DOS's shared
// buffers would).
void FlushAllFiles();

// Takes ownership of an open host stream.
std::shared_ptr<FILE> OwnStream( FILE * fp );

// Empties both tables (closing every stream) and frees every built-in handle again.
void ResetFileTables();
