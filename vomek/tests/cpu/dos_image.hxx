#pragma once
// DOS programs on the CPU alone: a .COM or MZ .EXE image loaded as DOS would load it, every
// interrupt vector 00h-3Fh pointing at a stub with the host trap (as in the emulated PC), and
// a small DOS played by the test host that keeps all its state in emulated memory, so that
// two runs from the same machine state see the same answers.

#include <cstdint>
#include <string>

constexpr uint16_t ProgramPspSegment = 0x1000; // above 64 KB, which the EXEPACK unpacker needs

// Loads the program after ResetMachine with its PSP at ProgramPspSegment and the stubs in
// place; false when the file is missing or no program.
bool LoadDosImage( const std::string & path );

// The interrupt service of that small DOS, for TestHost::on_syscall: version 3.30, vectors,
// memory blocks, console output swallowed, no input and no files; function 4Ch ends the run.
void PlayMinimalDos( uint8_t interrupt );
