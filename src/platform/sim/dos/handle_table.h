// The handle table of the attached machine, as the handle services share
// it: the program's (dos_files.cpp) and the built-in COPY's
// (copy_handles.h), whose handles come from the same table, as a child
// process's come from the handles it inherits.
#pragma once

#include <string>

#include "platform/sim/machine.h"

namespace sim {

constexpr u16 handle_limit = 20; // entries in the program's handle table

// The lowest handle free, or handle_limit when every one is taken.
u16 free_handle(const Machine &m);

// The handle's entry, or none; handles 0 and 1 made afresh when their
// stream changed since.
Handle *find_handle(Machine &m, u16 handle);

// 3Eh with error, the injected fault of the call (0 when there is none):
// the handle goes, and a file COPY created is written (copy_handles.h).
u16 close_handle(Machine &m, u16 handle, u16 error);

// A call's answer for the call log: the error, or the value.
std::string result(u16 error, unsigned value);

} // namespace sim
