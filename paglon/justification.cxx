#include "justification.hxx"

#include <algorithm>
#include <vector>

namespace paglon {

std::string pseudoJustify( std::string line, size_t width, PseudoRandom & random )
{
    const auto gaps = static_cast<uint32_t>( std::count( line.begin(), line.end(), ' ' ) );
    if( gaps == 0 || line.size() >= width ) return line;

    // Which gap each inserted blank widens depends only on the draws, so the widths are
    // worked out first and the line is built once.
    std::vector<uint32_t> useCount( gaps, 0 );
    uint32_t round = 0;
    uint32_t widenedThisRound = 0;
    for( size_t length = line.size(); length < width; ++length ) {
        uint32_t gap = 0;
        do {
            gap = random.draw( gaps );
        } while( useCount[gap] != round );
        ++useCount[gap];
        if( ++widenedThisRound == gaps ) {
            ++round;
            widenedThisRound = 0;
        }
    }
    std::string justified;
    justified.reserve( width );
    uint32_t gap = 0;
    for( const char c : line ) {
        if( c == ' ' ) justified.append( useCount[gap++], ' ' );
        justified += c;
    }
    return justified;
}

}
