#pragma once

#include <cstdint>

// Milliseconds since the previous call (0 on the first call); for trace lines.
uint64_t time_since_last();
