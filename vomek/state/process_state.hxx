#pragma once
// Process-wide state of the emulated PC: the front end sets it up, and every layer above the CPU
// may read it, so it lives below them all.

#include "host/mox_event.hxx"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

constexpr int HostPathLimit = 260;
constexpr int ScreenColumns = 80;

extern char g_thisApp[ HostPathLimit ];    // own name: argv[0] after the last '/', cut at its first '.'
extern char logFile[ HostPathLimit + 10 ]; // "<g_thisApp>.log"
extern char acRootArg[ HostPathLimit ];    // the -r argument
extern char g_acRoot[ HostPathLimit ];     // host folder that is drive C:, always ending in '/'
// Host folders of the drives (0 = A:) that --drive gives one of their own, each ending in '/';
// empty for every other letter, which is C:.
extern std::array<std::string, 26> g_driveFolders;
extern char g_acApp[ HostPathLimit ]; // host path of the program to run, as found on disk

extern uint64_t g_msAtStart;                              // host ms since boot at start (int 1Ah)
extern std::chrono::steady_clock::time_point g_tAppStart; // origin of the BIOS tick count

extern bool g_UseOneThread;
extern bool g_forceConsole;
extern bool g_fillDOSMemoryBlocks;
extern bool g_PackedFileCorruptWorkaround;
extern bool g_validateState;
extern uint16_t g_segHardware; // paragraph where memory handed out by DOS ends
extern uint16_t g_dosVersion;  // AX of int 21h 30h: the major version in AL, the minor in AH

extern bool g_haltExecution; // main thread only: the machine must stop
extern bool g_waitingInHlt;  // main thread only: the CPU sleeps in a HLT until an interrupt or tick

// Written by the keyboard peek thread or the console control handler, read by the main loop.
extern std::atomic<bool> g_SendControlCInt;
extern std::atomic<bool> g_KbdPeekAvailable;
extern std::atomic<uint32_t> g_injectedControlC;
extern bool g_int9_pending;
extern CHostEvent g_heventKeyStroke;

extern uint16_t g_currentPSP;
extern uint16_t g_mainPSP;
extern int g_appTerminationReturnCode;

extern bool s_convert_redirected_LF_to_CR;

extern uint16_t blankLine[ ScreenColumns ]; // 80 cells of 0x0720: the fill for clearing and scrolling
