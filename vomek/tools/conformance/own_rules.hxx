#pragma once
// Where this system's CPU deliberately differs from the recorded hardware, a vector is rewritten
// to this system's own behaviour before the comparison.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace conformance
{
using RamBytes = std::vector<std::pair<uint32_t, uint8_t>>; // linear address, value

// expected: ax bx cx dx cs ss ds es sp bp si di ip flags. initial_ram is what the runner loads,
// expected_ram what it compares afterwards; a rule may change all three. Returns the rule's
// name when it changed the vector, else an empty text.
std::string ApplyOwnRules( const std::vector<uint8_t> & bytes, const nlohmann::json & initial, uint16_t expected[ 14 ],
                           RamBytes & initial_ram, RamBytes & expected_ram );
} // namespace conformance
