#pragma once
// Pseudo-justification ("Pseudoblocksatz"): spreading a line to the full width by widening its
// gaps in random order.

#include <string>

#include "pseudo_random.hxx"

namespace paglon {

// Contract: widens the gaps (blanks) of `line` one blank at a time until it is `width` long;
// every gap is widened once, in random order, before any gap is widened twice. The line must
// hold at least one blank.
std::string pseudoJustify( std::string line, size_t width, PseudoRandom & random );

}
