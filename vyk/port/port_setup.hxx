#pragma once
// Port numbers this host serves. Numbers 1 to 4 are the plain ports; with "-f" every number up
// to 50 works the same way (the device comes from VYK_COM<N> or /dev/ttyS<N-1> alike).

namespace vyk {

inline constexpr int LastPlainPort = 4;
inline constexpr int LastFossilPort = 50;

// The FOSSIL interface is this host's own port layer, so it is always there.
inline bool FossilPresent() { return true; }

inline bool PortNumberSupported( int number, bool fossil )
{
    return number >= 1 && number <= ( fossil ? LastFossilPort : LastPlainPort );
}

} // namespace vyk
