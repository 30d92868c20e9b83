#pragma once

#include <cstdint>

// Int 21h, with the caller's AH; reports errors through CF and AX.
void handle_int_21( uint8_t ah );
