// The process's own standard input and output as the program's redirected
// standard handles.
#pragma once

#include "platform/pc.h"

namespace native {

// Reads up to n bytes from standard input: the count, 0 at its end, or when
// a signal asked the run to end (the caller looks).
u16 read_host_input(u8 *p, u16 n);

// Takes n bytes for standard output. They reach it in blocks of 4 KB, or
// sooner through flush_host_output; what it refuses is lost, as DOS loses
// a refused byte.
void write_host_output(const u8 *p, u16 n);
// Hands on what write_host_output holds: before any wait for a key, at
// every ending. Async-signal-safe.
void flush_host_output();

} // namespace native
