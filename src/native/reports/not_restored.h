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

// One line per diskette of which every entry was missing on the source and
// nothing was restored: what its drive held, so that a diskette left in
// the drive, or the wrong image, shows.
void report_wrong_diskettes(const sim::RunRecord &m, std::FILE *to);

// One line per restored file that a later copy of the run replaced:
// "B:DOCS\README.TXT replaced README.TXT, restored from DISK1 line 2".
void report_replacements(const sim::RunRecord &m, std::FILE *to);

// The sum of a run that walked the catalogue, or quit at a prompt: "48
// files (1,204,311 bytes) restored from 3 diskettes in 41 s; 2 entries not
// restored"; the files that later copies replaced are counted after the
// diskettes.
std::string run_summary(const sim::RunRecord &m, double seconds);

} // namespace native
