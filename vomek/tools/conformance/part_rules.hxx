#pragma once
// Where this system's CPU deliberately differs from the recorded hardware, the expectation of a
// vector is rewritten to this system's own behaviour before the comparison.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace conformance
{
// expected: ax bx cx dx cs ss ds es sp bp si di ip flags. Returns the rule's name when it
// changed the expectation, else an empty text.
std::string ApplyOwnRules( const std::vector<uint8_t> & bytes, const nlohmann::json & initial,
                           uint16_t expected[ 14 ], std::vector<std::pair<uint32_t, uint8_t>> & expected_ram );
} // namespace conformance
