#include "justification.hxx"

#include <vector>

namespace paglon {

std::string pseudoJustify( std::string line, size_t width, PseudoRandom & random )
{
    std::vector<size_t> gapPositions;
    for( size_t i = 0; i < line.size(); ++i ) {
        if( line[i] == ' ' ) gapPositions.push_back( i );
    }
    const auto gaps = static_cast<uint32_t>( gapPositions.size() );
    if( gaps == 0 ) return line;

    std::vector<uint32_t> useCount( gaps, 0 );
    uint32_t round = 0;
    uint32_t widenedThisRound = 0;
    while( line.size() < width ) {
        uint32_t gap = 0;
        do {
            gap = random.draw( gaps );
        } while( useCount[gap] != round );
        line.insert( gapPositions[gap], 1, ' ' );
        for( uint32_t later = gap + 1; later < gaps; ++later ) ++gapPositions[later];
        ++useCount[gap];
        if( ++widenedThisRound == gaps ) {
            ++round;
            widenedThisRound = 0;
        }
    }
    return line;
}

}
