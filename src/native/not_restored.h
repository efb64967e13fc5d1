// The entries a run found not restored, told on standard error once the
// terminal is the user's again: the screen that said so is gone by then.
#pragma once

#include <cstdio>

#include "platform/sim/machine.h"

namespace terminal {

// One line per entry, naming it and what fell short, then the count;
// nothing when every entry was restored.
void report_not_restored(const sim::Machine &m, std::FILE *to);

} // namespace terminal
