#pragma once
// Everything the command line decides, with its defaults.

#include <cstdint>
#include <string>
#include <vector>

namespace vyk {

enum class Mode
{
    None,
    Send,
    Receive
};

enum class IdleMethod : std::uint8_t
{
    None = 0,
    Os2Wait = 1,
    DosIdle = 2,
    Halt = 3,
    Multiplex = 4,
    DesqView = 10
};

inline constexpr std::uint32_t NoTimeLimit = 0x7FFFFFFF;
inline constexpr std::uint32_t NoSizeLimit = 0x7FFFFFFF;

struct Settings
{
    Mode mode = Mode::None;
    int portNumber = 2;
    std::uint16_t portAddress = 0; // 0: the port's own table entry
    std::uint8_t portIrq = 0;
    std::uint32_t lineSpeed = 0; // 0: keep the current speed
    bool ignoreCarrier = false;
    bool noCtsFlow = false;
    bool lowerRtsDuringDiskIo = false;
    bool fossil = false;
    bool crashRecovery = true;
    std::uint8_t overwriteMode = 2;
    bool blocks8k = false;
    std::uint16_t startBlockSize = 0;
    bool fifo = true;
    bool monochrome = false;
    bool crc16Only = false;
    bool fullPaths = false;
    bool subdirectories = false;
    bool chatAllowed = true;
    bool escapeAllControl = false;
    bool quickQuit = false;
    bool beep = false;
    std::uint16_t minimumCps = 0;
    std::uint32_t timeLimitTicks = NoTimeLimit;
    bool timeLimitByT = false;
    bool timeLimitByXt = false;
    IdleMethod idleMethod = IdleMethod::None;
    bool desqView = false;
    bool noLogo = false;
    std::uint8_t fifoTriggerLevel = 8;
    bool fifoTriggerLevelGiven = false;
    bool warnings = true;
    std::uint16_t timeoutSeconds = 80;
    bool timeSync = false;
    bool secondZfin = false;
    bool keepBackslashes = false;
    bool dropDtrOnExit = false;
    std::uint32_t largestFileBytes = NoSizeLimit;
    bool noWindow = false;
    std::string fidoMailPath;
    bool anyDayBundles = false;
    std::string logFile;
    bool dszLog = false;
    bool ownLog = false;
};

struct SendEntry
{
    std::string path;
    std::uint64_t size = 0;
};

struct SendList
{
    static constexpr std::size_t MaxFiles = 1000;
    std::vector<SendEntry> files;
    std::uint64_t totalBytes = 0;
};

struct ReceiveTarget
{
    std::string directory; // empty: the current directory
    std::string fileName;  // empty: names as the sender gives them
};

} // namespace vyk
