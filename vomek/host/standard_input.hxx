#pragma once
// Standard input when it is not a terminal (a file or a pipe given to vomek).

#include <cstddef>
#include <cstdint>

// Reads up to `length` bytes straight from the host's standard input; 0 at its end.
size_t ReadRedirectedStandardInput( uint8_t * data, size_t length );
