#pragma once
// Runs single-instruction hardware test vectors (gzip JSON arrays of tests with initial and final
// registers and memory) against `cpu` and `memory`, one instruction per test.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace conformance
{

// Undefined-flag masks per opcode (and ModR/M reg for the groups), from metadata.json.
class FlagMasks
{
public:
    // Returns false with a message when the file cannot be read.
    bool Load( const std::string & metadata_path, std::string & error );
    // Mask of the flag bits to compare for an instruction (prefixes included in bytes).
    uint16_t MaskFor( const std::vector<uint8_t> & bytes ) const;

private:
    std::map<std::string, uint16_t> masks; // "D3" or "D3.5"
};

struct FileReport
{
    size_t passed = 0;
    size_t failed = 0;
    std::vector<std::string> failures; // "file test_num name: what differed"
    // Tests whose expectation was changed to this system's own defined behaviour, by rule.
    std::map<std::string, size_t> deviations;
    std::string error; // set when the file could not be read
};

FileReport RunFile( const std::string & path, const FlagMasks & masks );

// Every *.json.gz below a folder, sorted; a single file stands for itself.
std::vector<std::string> VectorFiles( const std::string & file_or_folder );

} // namespace conformance
