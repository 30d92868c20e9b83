/*
 * The id Windows gives the running process, as an unsigned.
 */
#include "host/process_id.hxx"

#include <windows.h>

unsigned HostProcessId() { return (unsigned) GetCurrentProcessId(); }
