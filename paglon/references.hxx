#pragma once
// References "{@name}" inside text lines: removed (simple mode, no -x), held by a placeholder
// of similar length (first pass of -x) or replaced by the target's page or section (second pass).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace paglon {

// Every reference removed; the text around it joined with one blank, or none before ! ) , . : ; ?
std::string removeReferences( std::string line, uint64_t & referencesSeen );

// First pass of -x: " (->dummy)" where text stands on both sides, else the reference removed.
std::string placeholderReferences( std::string line, uint64_t & referencesSeen );

// The reference text of a target, "(->S.12)" or "(->1.2)", if the target is known.
using TargetLookup = std::function<std::optional<std::string>( const std::string & name )>;

// Second pass of -x: each reference replaced by its target's reference text. A reference
// without a target returns the whole line to its text as given and ends the resolution.
std::string resolveReferences( std::string line, const TargetLookup & lookup, uint64_t & referencesSeen );

}
