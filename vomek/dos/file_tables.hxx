#pragma once
// The open files of all DOS programs. A handle is an index into the running program's job file
// table (the byte array that PSP:0034h points at, PSP:0032h bytes long); the byte there names an
// entry of the open file table, or is FFh for a closed handle. Several handles, of one program
// or of several, may name one entry: they share its position, and it closes with the last of
// them. A program that rewrites its table changes what its handles mean and what its children
// inherit. FCB files have a table of their own.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// What an entry without a host file stands for. Input, Output and Error are the host's own
// standard streams (handles 0, 1 and 2 at start-up); Console is CON opened by name.
enum class StandardDevice : uint8_t
{
    None,
    Input,
    Output,
    Error,
    Aux,
    Printer,
    Console,
};

struct FileEntry
{
    std::string path;         // host path (open file table) or the NAME.EXT of the FCB (FCB table)
    std::shared_ptr<FILE> fp; // owned by the entry; null for a device
    StandardDevice device = StandardDevice::None;
    uint8_t mode = 2;         // 0 read-only, 1 write-only, 2 read/write
    bool inheritable = true;  // false for an open with bit 7 of the access code set
    uint16_t references = 0;  // handles naming the entry; 0 marks a free slot (open file table)
    uint16_t seg_process = 0; // PSP of the program that opened it
    // The console functions read a CR LF pair as one Enter: the line feed is still to skip.
    bool afterCarriageReturn = false;
    // The stream's last transfer was a read: a write must reposition it first (and the other
    // way round), which costs a host call, so it is done only on a change of direction.
    bool lastWasRead = false;
};

constexpr uint8_t ClosedHandle = 0xff;
constexpr uint16_t StandardHandleCount = 5;    // stdin, stdout, stderr, aux, printer
constexpr size_t OpenFileLimit = ClosedHandle; // entry numbers 00h-FEh fit a table byte

extern std::vector<FileEntry> g_fileEntries;    // the open file table, indexed by entry number
extern std::vector<FileEntry> g_fileEntriesFCB; // keyed by path, ignoring case

// The job file table byte of `handle` in the program at `psp`, or null when the handle lies
// beyond the table's size or the table beyond the emulated memory.
uint8_t * JobFileTableByte( uint16_t psp, uint16_t handle );
// The open entry that a handle of the running program names, or null (closed or invalid).
FileEntry * EntryOfHandle( uint16_t handle );
int EntryIndexOfHandle( uint16_t handle );

// A new handle of the running program for a new entry; -1 when its table or the open file
// table is full (the entry is then dropped).
int OpenHandle( FileEntry entry );
// Frees the handle of the program at `psp`; the entry closes with its last handle. False for a
// handle that is not open.
bool CloseHandle( uint16_t psp, uint16_t handle );
// A new handle naming what `source` names; -1 when the table is full, -2 when source is not open.
int DuplicateHandle( uint16_t source );
// `target` (closed first if open) comes to name what `source` names; false when source is not
// open or target lies beyond the table.
bool ForceDuplicateHandle( uint16_t source, uint16_t target );

// The child's own 20-handle table at PSP:0018h, a copy of the parent's first 20 handles; each
// inherited handle adds a reference, one opened as not inheritable stays closed in the child.
void InheritHandles( uint16_t parentPsp, uint16_t childPsp );
// Closes every handle in the table of the program at `psp`.
void CloseAllHandles( uint16_t psp );
// Start-up: the first program's own 20-handle table, with the five standard devices as
// handles 0 to 4.
void OpenStandardDevices( uint16_t psp );

// Whether handle 0 stands for the host's standard input device.
bool StandardInputReadsHostInput();

int FindFileEntryFromPath( const std::string & name );

// The FCB table entry of that NAME.EXT, or null.
FileEntry * FindFileEntryFromFileFCB( const std::string & name );
int FindFileEntryIndexByProcessFCB( uint16_t psp );
std::shared_ptr<FILE> RemoveFileEntryFCB( const std::string & name );

void trace_all_open_files();
void trace_all_open_files_fcb();

// Writes out what every open stream still buffers, so that another open of the same file, a
// child program and the directory functions see the data written so far (as DOS's shared
// buffers would).
void FlushAllFiles();

// Takes ownership of an open host stream.
std::shared_ptr<FILE> OwnStream( FILE * fp );

// Empties both tables, closing every stream.
void ResetFileTables();
