// What the simulated PC takes from the host process: the command tail from
// the arguments, the drives and the environment block from the
// environment, the screen geometry from the terminal's size.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace terminal {

// The arguments after the program's name as DOS hands them over: each after
// one blank, at most 126 characters.
std::string command_tail_of(int argc, const char *const *argv);

// C: is cwd unless QUILDO_DRIVE_C names another directory; any other drive
// X is the directory that QUILDO_DRIVE_X names. A name that is not an
// existing directory leaves its drive out.
std::map<char, std::filesystem::path>
drives_of(const std::vector<std::string> &environment,
          const std::filesystem::path &cwd);

// The host's environment, with COMSPEC naming the machine's own command
// interpreter when the host names none.
std::vector<std::string>
environment_block_of(const std::vector<std::string> &environment);

// The largest text screen of the PC (40 or 80 columns; 25, 43 or 50 rows)
// that a terminal of this size holds; columns 0 when it holds none.
struct Geometry {
  u8 columns, rows;
};
Geometry geometry_for(int terminal_columns, int terminal_rows);

} // namespace terminal
