#pragma once
// Runs single-instruction hardware test vectors (gzip JSON arrays of tests with initial and final
// registers and memory) against `cpu` and `memory`, one instruction per test.

#include "cpu/cpu_model.hxx"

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

// The 8086's vectors list every byte of the test in their final memory, and the test ends after
// the instruction. The 80286's (real mode, A20 on) list only the bytes that changed and end
// with the HLT after the instruction or at the target it transferred control to; their
// FLAGS images may carry bits 12-15, which a real-mode 286 cannot hold.
FileReport RunFile( const std::string & path, const FlagMasks & masks, CpuModel model = CpuModel::I8086 );

// Every *.json.gz below a folder, sorted; a single file stands for itself.
std::vector<std::string> VectorFiles( const std::string & file_or_folder );

} // namespace conformance
