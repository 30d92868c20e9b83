#pragma once
// The vomek command line: vomek [OPTION]... PROGRAM [ARGUMENT]...

#include "cpu/cpu_model.hxx"
#include "host/mox_kslog.hxx"

#include <array>
#include <cstdint>
#include <string>

struct CommandLineOptions
{
    bool bootSector = false;       // -b
    bool forceRows = false;        // -C
    uint8_t rows = 25;             // -C:n
    bool dontClearDisplay = false; // -d
    bool haveEnvironment = false;  // -e
    std::string environment;
    bool traceInstructions = false; // -i
    bool printVideoMemory = false;  // -m
    bool showPerformance = false;   // -p
    bool trace = false;             // -t
    uint64_t clockRate = 0;         // -s, 0 = unbounded
    bool haveAffinityMask = false;  // -z
    uint64_t affinityMask = 0;
    KeystrokeMode keystrokeMode = ksm_None;   // -kw / -kr
    uint16_t dosVersion = 0x1e03;             // --dos-version=M.mm as int 21h 30h reports it; 3.30
    CpuModel cpuModel = CpuModel::I8086;      // --cpu=8086|80286
    std::string rootArg = "/";                // -r
    std::array<std::string, 26> driveFolders; // --drive=X:FOLDER as given, by letter (0 = A:)
    std::string program;                      // PROGRAM as given
    std::string commandTail;                  // DOS command tail: " arg1 arg2", at most 126 bytes
};

// Parses argv; sets the option globals (-c, -f, -h, -j). A usage error prints the help text
// headed by the error and exits with 1, as do -v and -?. --help and --version before PROGRAM
// print the help text or the version on standard output and exit with 0.
CommandLineOptions ParseCommandLine( int argc, char * argv[] );

// Builds the DOS command tail from the program's arguments (each with one space in front),
// skipping any argument that would make it too long.
std::string BuildCommandTail( int argc, char * argv[], int firstArgument );

[[noreturn]] void usage( const char * error );
