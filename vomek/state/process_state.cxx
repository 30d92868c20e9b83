#include "state/process_state.hxx"

char g_thisApp[ HostPathLimit ] = "vomek";
char logFile[ HostPathLimit + 10 ] = "vomek.log";
char acRootArg[ HostPathLimit ] = "/";
char g_acRoot[ HostPathLimit ] = "/";
std::array<std::string, 26> g_driveFolders;
char g_acApp[ HostPathLimit ] = "";

uint64_t g_msAtStart = 0;
std::chrono::steady_clock::time_point g_tAppStart = std::chrono::steady_clock::now();

bool g_UseOneThread = false;
bool g_forceConsole = false;
bool g_fillDOSMemoryBlocks = false;
bool g_PackedFileCorruptWorkaround = false;
bool g_validateState = false;
uint16_t g_segHardware = 0xb800;
uint16_t g_dosVersion = 0x1e03; // 3.30

bool g_haltExecution = false;
bool g_waitingInHlt = false;

std::atomic<bool> g_SendControlCInt { false };
std::atomic<bool> g_KbdPeekAvailable { false };
std::atomic<uint32_t> g_injectedControlC { 0 };
bool g_int9_pending = false;
CHostEvent g_heventKeyStroke;

uint16_t g_currentPSP = 0;
uint16_t g_mainPSP = 0;
int g_appTerminationReturnCode = 0;

bool s_convert_redirected_LF_to_CR = false;

uint16_t blankLine[ ScreenColumns ] = {};
