#pragma once
// Standard input as a host file, for redirected_input.cxx.

#include <cstddef>
#include <cstdint>

// True when a read would not wait: bytes are there, or the end of input is.
bool StdinReadableNow();
// Reads up to `max` bytes: the count, 0 at the end of input, negative on an error.
int64_t ReadStdinBytes( uint8_t * out, size_t max );
// The position of standard input when it is a seekable file; false for a pipe or a device.
bool StdinFilePosition( int64_t & position );
// Moves that position (whence as for fseek); false when it cannot be moved there.
bool SeekStdinFile( int64_t offset, int whence, int64_t & position );
