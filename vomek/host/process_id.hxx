#pragma once
// The process id, for the trace log's line prefix.

unsigned HostProcessId();
