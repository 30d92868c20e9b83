#pragma once
// Waits up to timeout_ms for the descriptor to have bytes to read (or to have hung up).
bool HostWaitReadable( int fd, int timeout_ms );
