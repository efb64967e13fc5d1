// The built-in interpreter's COPY, as DOSBox's own COPY carries it out.
#pragma once

#include <string>

#include "platform/sim/machine.h"

namespace sim {

// COPY with its arguments (switches, sources, target) on the machine's
// drives, each file read and written through DOS's handles
// (dos/copy_handles.h); returns what COPY writes to its standard output.
// The switches it knows are the flavour's (dos_rules.h): /V verifies what
// it wrote. The machine must be attached, as it is while a program runs.
std::string copy_files(Machine &m, std::string arguments);

} // namespace sim
