// What the simulated PC takes from the host process: the command tail from
// the arguments, the environment block from the environment, the screen
// geometry from the terminal's size.
#pragma once

#include <string>
#include <vector>

#include "platform/pc.h"

namespace native {

// The arguments after the program's name as DOS hands them over: each after
// one blank, in the code page's bytes where it has them all (a UTF-8 path
// names a folder as DOS sees it), at most 126 characters.
std::string command_tail_of(int argc, const char *const *argv);

// The host's environment, with COMSPEC naming the machine's own command
// interpreter when the host names none.
std::vector<std::string>
program_environment(const std::vector<std::string> &environment);

// The largest text screen of the PC (40 or 80 columns; 25, 43 or 50 rows)
// that a terminal of this size shows; columns 0 when it shows none. The
// program keeps the last of 25 rows out of its text window, so a terminal
// of 24 rows shows all it writes.
struct Geometry {
  u8 columns, rows;
};
Geometry geometry_for(int terminal_columns, int terminal_rows);

} // namespace native
