#include "host/coarse_clock.hxx"

// steady_clock counts the performance counter here, which is read without a kernel call; a
// clock of the timer tick would start from another point and could not be compared with it.
std::chrono::steady_clock::time_point CoarseSteadyNow() { return std::chrono::steady_clock::now(); }
