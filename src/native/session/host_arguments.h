// What the simulated PC takes from the host process: the command tail from
// the arguments, the environment block from the environment. The screen's
// geometry, from the terminal's size, is the terminal's
// (terminal/screen_geometry.h).
#pragma once

#include <string>
#include <vector>

namespace native {

// The arguments after the program's name as DOS hands them over: each after
// one blank, in the code page's bytes where it has them all (a UTF-8 path
// names a folder as DOS sees it), at most 126 characters.
std::string command_tail_of(int argc, const char *const *argv);

// The host's environment, its first COMSPEC in front; one naming the
// machine's own command interpreter when the host names none.
std::vector<std::string>
program_environment(const std::vector<std::string> &environment);

} // namespace native
