#pragma once
// The pseudo-random generator of pseudo-justification. Starts at 0 and is never re-seeded, so a
// given input always gives byte-identical output; one generator runs through a whole program run.

#include <cstdint>

namespace paglon {

class PseudoRandom
{
public:
    // A draw in 0 .. range-1: the upper half of the 64-bit product of the next state and range.
    uint32_t draw( uint32_t range )
    {
        state = state * 134775813u + 1u;
        return static_cast<uint32_t>( ( static_cast<uint64_t>( state ) * range ) >> 32 );
    }
    uint32_t currentState() const { return state; }

private:
    uint32_t state = 0;
};

}
