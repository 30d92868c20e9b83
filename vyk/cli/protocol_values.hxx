#pragma once
// What the sender, the receiver and the line layer take from the settings.

#include "cli/settings.hxx"
#include "zmodem/link.hxx"

#include <cstdint>

namespace vyk {

struct ProtocolValues
{
    LinkOptions link;
    bool crc32Allowed = true;
    bool crashRecovery = true;
    std::uint8_t overwriteMode = 2;
    bool restoreSubdirectories = false;
    bool chatAllowed = true;
    bool timeSync = false;
    std::uint32_t largestFileBytes = NoSizeLimit;
    bool secondZfin = false;
    std::uint32_t largestBlock = 1024; // 8192 with "-8" and always when receiving
    std::uint32_t startBlock = 0;      // from "-8N"; 0: none
    bool escapeAllControl = false;
};

ProtocolValues ProtocolValuesFor( const Settings & settings );

} // namespace vyk
