// The entries a run found not restored, told on standard error once the
// terminal is the user's again: the screen that said so is gone by then.
#pragma once

#include <cstdio>

#include "platform/sim/machine.h"

namespace native {

// One line per entry, naming it and what fell short, then the count when
// with_count; nothing when every entry was restored.
void report_not_restored(const sim::RunRecord &m, std::FILE *to,
                         bool with_count);

// The sum of a run that walked the catalogue, or quit at a prompt: "48
// files (1,204,311 bytes) restored from 3 diskettes in 41 s; 2 entries not
// restored".
std::string run_summary(const sim::RunRecord &m, double seconds);

} // namespace native
