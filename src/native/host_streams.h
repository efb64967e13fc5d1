// The process's own standard input and output as the program's redirected
// standard handles.
#pragma once

#include "platform/pc.h"

namespace terminal {

// Reads up to n bytes from standard input: the count, 0 at its end, or when
// a signal asked the run to end (the caller looks).
u16 read_host_input(u8 *p, u16 n);
// Writes n bytes to standard output; what it refuses is lost, as DOS loses
// a refused byte.
void write_host_output(const u8 *p, u16 n);

} // namespace terminal
