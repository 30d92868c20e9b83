#pragma once
// The sender's adaptive subpacket length: a limit from the line speed, a starting size, and
// steps that double or halve the size by comparing the expected loss per error.

#include <cstdint>

namespace vyk {

struct BlockSizeConfig
{
    std::uint32_t largest = 1024;     // 8192 after "-8"
    std::uint32_t lineSpeed = 0;      // 0: not known (taken as 19200)
    std::uint32_t receiverBuffer = 0; // from ZRINIT; 0: no limit
    std::uint32_t requestedStart = 0; // from "-8N"; 0: none
    bool escapeAll = false;
    bool chatActive = false;
    bool crc32 = false;
};

// The figures the steps weigh: where the file stands and how many errors were seen.
struct TransferFigures
{
    std::uint32_t position = 0;     // current position in the file
    std::uint64_t earlierBytes = 0; // bytes sent of earlier files in this batch
    std::uint32_t fileErrors = 0;
    std::uint32_t earlierErrors = 0; // errors of earlier files in this batch
};

class BlockSizer
{
public:
    static constexpr std::uint32_t Smallest = 32;

    // Sets limit and starting size for a new file. `earlierFiles`: files were already sent.
    void startFile( const BlockSizeConfig & config, const TransferFigures & figures, bool earlierFiles );
    // After each subpacket.
    void afterSubpacket( const TransferFigures & figures );
    // The receiver asked for `position` again.
    void afterReposition( const TransferFigures & figures );

    BlockSizeConfig & config() { return config_; }
    std::uint32_t size() const { return size_; }
    std::uint32_t limit() const { return limit_; }

private:
    void grow( const TransferFigures & figures );
    void shrink( const TransferFigures & figures );

    BlockSizeConfig config_;
    std::uint32_t limit_ = 1024;
    std::uint32_t size_ = 1024;
};

} // namespace vyk
