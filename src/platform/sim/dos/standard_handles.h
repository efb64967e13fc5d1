// The handle table as DOS builds it for a program's start.
#pragma once

#include "platform/sim/machine.h"

namespace sim {

// The standard handles and a fresh handle table for the streams of m.
void reset_handles(Machine &m);

} // namespace sim
