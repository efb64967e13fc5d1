// The entries a run found not restored, told on standard error once the
// terminal is the user's again: the screen that said so is gone by then.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sim/machine.h"

namespace native {

// One line per entry, naming it and what fell short, then the count when
// with_count; nothing when every entry was restored. A check says that they
// would not be.
void report_not_restored(const sim::RunRecord &m, std::FILE *to,
                         bool with_count, bool checking = false);

// An entry as its disk list wrote it: a listing line's name keeps the
// blanks of its columns ("MAKEFILE." and three), which only end the word
// COPY is handed.
std::string entry_as_written(const std::string &entry);

// Why a file or an entry fell short, in words: the first fault the drives
// met on the way, else the shortfall of dos_file (its DOS name).
std::string shortfall_reason(const std::vector<sim::DriveFault> &faults,
                             Shortfall why, const std::string &dos_file,
                             u16 error);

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
// diskettes. A check's: "checked in 3.1 s: would restore 48 files
// (1,204,311 bytes) from 3 diskettes; 2 entries would not be restored".
std::string run_summary(const sim::RunRecord &m, double seconds,
                        bool checking = false);

} // namespace native
