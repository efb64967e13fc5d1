// Shared pieces of the host tests: a simulated PC with drive C: on a fresh
// host directory, and a way to call the program's operations directly with
// the failure trap armed.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/sim/machine.h"
#include "support/raises_failure.h"
#include "support/temp_dir.h"
#include "support/texts.h"
#include "support/usage_text.h"
#include "text/text.h"

namespace test {

// A DOSBox-like machine with C: on dir and the command tail given. The
// diskette B: is dir's folder b/ and the destination D: its folder d/, which
// holds the directory FILES; COPY is the machine's own interpreter's.
sim::Machine machine_on(const TempDir &dir, const std::string &tail = "");

// Runs the program on m; a test fails when the program misused the machine.
void run(sim::Machine &m);

// The characters of screen row r (1-based), trailing blanks kept.
std::string row(const sim::Machine &m, int r);
// Every row, trailing blanks cut, for a readable comparison.
std::vector<std::string> screen_lines(const sim::Machine &m);
// The attribute of a cell, 1-based.
int attribute(const sim::Machine &m, int r, int c);

} // namespace test
