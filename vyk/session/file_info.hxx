#pragma once
// The file information of a ZFILE frame: name, 0, "size mtime mode serial files-left
// bytes-left", 0. The sender builds it; the receiver takes it apart.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vyk {

// The number both copies of this program use to offer a chat: sent by the sender as the serial
// number of its first file and echoed by the receiver in a ZCHALLENGE.
inline constexpr std::uint32_t ChatOfferValue = 0x484F4C56;

struct OfferedFile
{
    std::string name; // as it goes on the wire
    std::uint32_t size = 0;
    std::int64_t modified = 0;   // seconds since 1970, local time
    bool chatOffer = false;      // the serial field carries the chat-offer value
    std::uint32_t filesLeft = 0; // this one included
    std::uint64_t bytesLeft = 0;
};

// The name a file is offered under: with `fullPath` the listed path without its drive and with
// "/" separators, else the file's own name; lower case either way.
std::string OfferedName( const std::string & listedPath, bool fullPath );

std::vector<std::uint8_t> BuildFileInfo( const OfferedFile & file );

// "0" for zero, "-" before a negative value.
std::string Octal( std::int64_t value );
// The chat-offer value as twelve octal digits.
std::string ChatOfferField();

struct ReceivedFileInfo
{
    std::string rawName; // up to the first byte below 20h, at most 255 bytes
    std::uint32_t size = 0;
    std::int64_t modified = 0; // 0: none given
    std::string serialField;   // as sent
    std::uint32_t serialNumber = 0;
    std::uint32_t filesLeft = 0;
    std::uint64_t bytesLeft = 0;
};

ReceivedFileInfo ParseFileInfo( const std::vector<std::uint8_t> & data );

} // namespace vyk
