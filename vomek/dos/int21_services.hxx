#pragma once
// The int 21h functions, one small handler each, grouped by family. Each works on `cpu` and
// `memory`; the dispatcher (int21.cxx) maps AH to them.

// Character I/O (console_io.cxx).
void DosReadKeyWithEcho();      // 01h
void DosOutputCharacter();      // 02h
void DosDirectConsoleIO();      // 06h
void DosReadKeyWithoutEcho();   // 07h, 08h
void DosPrintString();          // 09h
void DosBufferedInput();        // 0Ah
void DosInputStatus();          // 0Bh
void DosFlushInputAndExecute(); // 0Ch

// Drives, vectors, clock, settings, IOCTL, PSPs (system_services.cxx).
void DosFlushAllFiles();          // 0Dh, 68h
void DosSelectDisk();             // 0Eh
void DosGetDefaultDrive();        // 19h
void DosSetDiskTransferAddress(); // 1Ah
void DosGetDriveAllocation();     // 1Ch
void DosSetInterruptVector();     // 25h
void DosCreatePspCopy();          // 26h
void DosGetDate();                // 2Ah
void DosGetTime();                // 2Ch
void DosGetDiskTransferAddress(); // 2Fh
void DosGetVersion();             // 30h
void DosBreakStatus();            // 33h
void DosCriticalFlagAddress();    // 34h
void DosGetInterruptVector();     // 35h
void DosGetDiskSpace();           // 36h
void DosSwitchCharacter();        // 37h
void DosCountryInformation();     // 38h
void DosIoctl();                  // 44h
void DosSetCurrentPsp();          // 50h
void DosGetCurrentPsp();          // 51h, 62h
void DosListOfLists();            // 52h
void DosExtendedError();          // 59h
void DosRedirectionEntry();       // 5Fh
void DosFailWithCarry();          // 63h, 65h
void DosNothing();                // DDh

// Handle file I/O and the job file table (handle_io.cxx, file_properties.cxx, handle_duplicates.cxx).
void DosCreateFile();           // 3Ch
void DosOpenFile();             // 3Dh
void DosCloseFile();            // 3Eh
void DosReadFile();             // 3Fh
void DosWriteFile();            // 40h
void DosDeleteFile();           // 41h
void DosSeekFile();             // 42h
void DosFileAttributes();       // 43h
void DosDuplicateHandle();      // 45h
void DosForceDuplicateHandle(); // 46h
void DosSetHandleCount();       // 67h
void DosFileDateTime();         // 57h
void DosCreateTemporaryFile();  // 5Ah
void DosCreateNewFile();        // 5Bh

// Directories and search (directories.cxx, directory_search.cxx).
void DosMakeDirectory();       // 39h
void DosRemoveDirectory();     // 3Ah
void DosChangeDirectory();     // 3Bh
void DosGetCurrentDirectory(); // 47h
void DosFindFirst();           // 4Eh
void DosFindNext();            // 4Fh
void DosRenameFile();          // 56h

// FCB file access (fcb_files.cxx, fcb_records.cxx, fcb_search.cxx, fcb_parse.cxx).
void DosOpenFileFCB();         // 0Fh
void DosCloseFileFCB();        // 10h
void DosSearchFirstFCB();      // 11h
void DosSearchNextFCB();       // 12h
void DosDeleteFileFCB();       // 13h
void DosSequentialReadFCB();   // 14h
void DosSequentialWriteFCB();  // 15h
void DosCreateFileFCB();       // 16h
void DosRenameFileFCB();       // 17h
void DosRandomReadFCB();       // 21h
void DosRandomWriteFCB();      // 22h
void DosSetRandomRecordFCB();  // 24h
void DosRandomBlockReadFCB();  // 27h
void DosRandomBlockWriteFCB(); // 28h
void DosParseFilename();       // 29h

// Memory (memory_functions.cxx).
void DosAllocateMemory();     // 48h
void DosFreeMemory();         // 49h
void DosResizeMemory();       // 4Ah
void DosAllocationStrategy(); // 58h

// Process control (process.cxx).
void DosExitWithZero();             // 00h
void DosTerminateAndStayResident(); // 31h
void DosExecute();                  // 4Bh
void DosExit();                     // 4Ch
void DosGetExitCode();              // 4Dh
void DosCreateChildPsp();           // 55h
