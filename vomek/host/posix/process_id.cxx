/*
 * Returns the process id as the unsigned number the trace prefix prints.
 */
#include "host/process_id.hxx"

#include <unistd.h>

unsigned HostProcessId() { return (unsigned) getpid(); }
